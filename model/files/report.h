// Where the model's readers and checks send what they find. The model
// shows nothing itself: each problem and warning is handed, with the file
// it concerns as the user knows it, to whoever called, who decides how
// it is shown.
#ifndef FILES_REPORT_H
#define FILES_REPORT_H

#include <string>

class report {
 public:
  virtual ~report() = default;
  // A problem with the file: what is wrong.
  virtual void error(const std::string& file, const std::string& what) = 0;
  // Something the user should know about the file that stops nothing.
  virtual void warning(const std::string& file, const std::string& what) = 0;
};

#endif
