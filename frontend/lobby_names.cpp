// The lobby's three name histories: a typed name goes to the front (an earlier entry that
// differs only in letter case is replaced by it), a deleted one leaves the block; the last
// one removed frees the block, so the file then holds count 0 and size 0.
#include "frontend/frontend.h"
#include "engine/base.h"
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

void NameListFree(LobbyNameList* list) {
    MemFree(list->bytes);
    *list = {0, 0, nullptr};
}

static std::vector<std::string> Names(const LobbyNameList* list) {
    std::vector<std::string> out;
    if (!list->bytes) return out;
    const char* p = reinterpret_cast<const char*>(list->bytes);
    const char* end = p + list->size;
    // The loader keeps one zero past the block, so the last name ends whatever the file held.
    for (int i = 0; i < list->count && p < end; i++) {
        size_t n = strnlen(p, size_t(end - p));
        out.emplace_back(p, n);
        p += n + 1;
    }
    return out;
}

static void Store(LobbyNameList* list, const std::vector<std::string>& names) {
    NameListFree(list);
    if (names.empty()) return;
    size_t size = 0;
    for (const std::string& n : names) size += n.size() + 1;
    uint8_t* block = static_cast<uint8_t*>(MemAllocZeroed(size + 1, 1));
    if (!block) return;
    size_t at = 0;
    for (const std::string& n : names) {
        memcpy(block + at, n.data(), n.size());
        at += n.size() + 1;
    }
    list->bytes = block;
    list->size = int32_t(size);
    list->count = int32_t(names.size());
}

void NameListAdd(LobbyNameList* list, const char* name) {
    if (!name || !name[0]) return;
    std::vector<std::string> names = Names(list);
    for (size_t i = 0; i < names.size(); i++)
        if (strcasecmp(names[i].c_str(), name) == 0) {
            names.erase(names.begin() + long(i));
            break;
        }
    names.insert(names.begin(), name);
    Store(list, names);
}

void NameListRemove(LobbyNameList* list, int n) {
    std::vector<std::string> names = Names(list);
    if (n < 0 || n >= int(names.size())) return;
    names.erase(names.begin() + n);
    Store(list, names);
}

const char* NameListGet(const LobbyNameList* list, int n) {
    if (!list->bytes || n < 0 || n >= list->count) return nullptr;
    const char* p = reinterpret_cast<const char*>(list->bytes);
    const char* end = p + list->size;
    for (int i = 0; i < n && p < end; i++) p += strnlen(p, size_t(end - p)) + 1;
    return p < end ? p : nullptr;
}
