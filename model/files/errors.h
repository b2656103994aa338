// Error codes, dialog results and truth values shared by the whole program.
#ifndef FILES_ERRORS_H
#define FILES_ERRORS_H

constexpr int NO_ERROR = 0;
constexpr int GENERIC_ERROR = -1;
constexpr int FILE_READ_ERROR = -2;
constexpr int INVALID_FILE_ERROR = -3;
constexpr int FILE_WRITE_ERROR = -4;
constexpr int FILE_OPEN_ERROR = -5;
constexpr int INVALID_FORMAT_ERROR = -6;
constexpr int MEMORY_ERROR = -7;
constexpr int FILE_NO_EXIST = -8;

constexpr int OK = 1;
constexpr int CANCEL = 2;
constexpr int YES = 3;
constexpr int NO = 4;
constexpr int SAVE_AS = 5;

constexpr int SAVE = 10;
constexpr int LOAD = 11;

constexpr int TRUE = -1;
constexpr int FALSE = 0;

#endif
