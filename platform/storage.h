// Storage for documents, asked for without exceptions: null when the
// machine has no memory for it. Tests refuse it on purpose to see what
// the program does then.
#ifndef PLATFORM_STORAGE_H
#define PLATFORM_STORAGE_H

#include <cstddef>
#include <memory>
#include <new>

namespace pc {

// Whether this request is to be refused; each refusal armed is used once.
bool refused_storage();

// count elements (at least one), value-initialised (zero) when cleared.
template <class T>
std::unique_ptr<T[]> newstorage(std::size_t count, bool cleared) {
  if (refused_storage()) return nullptr;
  const std::size_t size = count > 0 ? count : 1;
  return std::unique_ptr<T[]>(cleared ? new (std::nothrow) T[size]() : new (std::nothrow) T[size]);
}

// Test hook: after `granted` more requests through newstorage, the next
// `count` fail (a count of 0 ends it).
void refuse_storage(int count, int granted = 0);

}  // namespace pc

#endif
