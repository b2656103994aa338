// What documents have to say that answers no call of a caller: a
// document made without the storage it needs, a history that had to start
// again. The program decides who hears it (the error box in the editor, a
// line on standard error on the command line) for as long as it runs;
// while nobody does, nobody hears them.
#ifndef FILES_NOTICES_H
#define FILES_NOTICES_H

using noticeshower = void (*)(const char* message);

// The newest that lives hands the notices that follow to its shower
// (null: nobody hears them); when it goes, whoever heard them before
// hears them again. None is made const: an older one that goes first
// changes the line the newer ones go back along.
class notices_heard_by {
 public:
  explicit notices_heard_by(noticeshower shower);
  ~notices_heard_by();
  notices_heard_by(const notices_heard_by&) = delete;
  notices_heard_by& operator=(const notices_heard_by&) = delete;

 private:
  friend void notice(const char* message);
  noticeshower shower_;
  notices_heard_by* before;
};

void notice(const char* message);

#endif
