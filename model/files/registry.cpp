/*
 * Links documents into a list through their own nextlive and passes changes, saves and
 * replacements on to a few listener slots. A document's registry pointer tells which list holds
 * it, so add can move it and remove ignores strangers. Neither documents nor listeners are owned.
 */
#include "model/files/registry.h"

document_registry::~document_registry() {
  while (documents) remove(*documents);
}

void document_registry::add(io_file& document) {
  if (document.registry == this) return;
  if (document.registry) document.registry->remove(document);
  document.registry = this;
  document.nextlive = documents;
  documents = &document;
  // Comes last, when the document is already linked in, so adding it again here returns at once.
  document.joined(*this);
}

void document_registry::remove(io_file& document) {
  if (document.registry != this) return;
  // at points to the link itself, so the first document needs no case of its own.
  for (io_file** at = &documents; *at; at = &(*at)->nextlive)
    if (*at == &document) {
      *at = document.nextlive;
      break;
    }
  document.nextlive = nullptr;
  document.registry = nullptr;
}

io_file* document_registry::withidentity(long id) const {
  for (io_file* d = documents; d; d = d->nextlive)
    if (d->getidentity() == id) return d;
  return nullptr;
}

// A listener that left may have left a free slot before one still there,
// which must not be taken for a second place of that one.
void document_registry::listen(document_listener* l) {
  for (const document_listener* slot : listeners)
    if (slot == l) return;
  for (document_listener*& slot : listeners)
    if (!slot) {
      slot = l;
      return;
    }
}

// Slots are emptied, not shifted, so a listener may leave while it is being told without another
// being skipped.
void document_registry::unlisten(const document_listener* l) {
  for (document_listener*& slot : listeners)
    if (slot == l) slot = nullptr;
}

void document_registry::changed(io_file& document) const {
  for (document_listener* l : listeners)
    if (l) l->changed(document);
}

void document_registry::saved(io_file& document) const {
  for (document_listener* l : listeners)
    if (l) l->saved(document);
}

void document_registry::replaced(io_file& document, const filepath& oldpath) const {
  for (document_listener* l : listeners)
    if (l) l->replaced(document, oldpath);
}
