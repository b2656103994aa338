// The documents one session holds and who hears about them. A document
// belongs to at most one registry: the one it was registered with tells
// that registry's listeners of its changes and finds it by identity; a
// document nobody registered tells nobody and is found by nobody.
#ifndef FILES_REGISTRY_H
#define FILES_REGISTRY_H

#include "model/files/fileio.h"

// An edit held outside its document until it ends (a dialog's fields),
// which a stop from outside puts into the document before the recovery
// copies are written: the program ends right after.
class pending_edit {
 public:
  virtual void putinto() = 0;

 protected:
  ~pending_edit() = default;
};

class document_registry {
 public:
  static constexpr int LISTENERS = 4;

  document_registry() = default;
  // The documents still in it belong to no registry afterwards.
  ~document_registry();
  document_registry(const document_registry&) = delete;
  document_registry& operator=(const document_registry&) = delete;

  // The document leaves the registry it was in, if another, and joins
  // this one with the documents it holds inside it.
  void add(io_file& document);
  void remove(io_file& document);

  // The document in the registry holding those contents, or null.
  io_file* withidentity(long id) const;
  // Every document in it, in no particular order.
  io_file* firstdocument() const { return documents; }

  // At most LISTENERS at once; one already listening is not added twice.
  void listen(document_listener* l);
  // l hears nothing more (one that never listened: nothing happens).
  void unlisten(const document_listener* l);

  void changed(io_file& document) const;
  void saved(io_file& document) const;
  void replaced(io_file& document, const filepath& oldpath) const;

  // The edit under way outside the documents, or null; one at a time.
  void setpendingedit(pending_edit* edit) { pending = edit; }
  pending_edit* getpendingedit() const { return pending; }

 private:
  pending_edit* pending = nullptr;
  io_file* documents = nullptr;
  document_listener* listeners[LISTENERS] = {};
};

#endif
