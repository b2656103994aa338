// What documents have to say that answers no call of a caller: a
// document made without the storage it needs, a history that had to start
// again. The program decides who hears it (the error box in the editor, a
// line on standard error on the command line); until it does, nobody.
#ifndef FILES_NOTICES_H
#define FILES_NOTICES_H

using noticeshower = void (*)(const char* message);

// Null: the notices that follow go unheard.
void shownoticeswith(noticeshower shower);
void notice(const char* message);

#endif
