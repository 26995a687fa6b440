/*
 * Answers the registry calls of the process from trees of keys kept in files. A root is a list of
 * stacks, each an upper hive that takes the changes and, for the machine's settings, a read-only
 * installed hive below it. A call locks the mutex, turns its handle into a record of root and
 * path, refreshes the hives and resolves the path in each stack. Changes are applied to an upper
 * hive in memory and written by FlushDirty when a key is closed or flushed, at exit, or at once
 * for a predefined root.
 */
#include "ProcessRegistry.h"
#include <vnfolders.h>
#include <vnregistry.h>
#include <winerror.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vn::win32 {

namespace {

constexpr REGSAM kDeleteAccess = 0x00010000;

// Turns generic rights into the specific ones, since the later checks test bits such as
// KEY_QUERY_VALUE. GENERIC_READ alone, for example, gains KEY_READ and so passes that check. The
// WOW64 flags are dropped because there is one view of the registry here.
REGSAM NormaliseAccess(REGSAM access)
{
    REGSAM result = access & ~static_cast<REGSAM>(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
    if (access & (0x10000000u /* GENERIC_ALL */ | 0x02000000u /* MAXIMUM_ALLOWED */))
        result |= KEY_ALL_ACCESS;
    if (access & 0x80000000u) // GENERIC_READ
        result |= KEY_READ;
    if (access & 0x40000000u) // GENERIC_WRITE
        result |= KEY_WRITE;
    if (access & 0x20000000u) // GENERIC_EXECUTE
        result |= KEY_EXECUTE;
    return result;
}

// The longest names Windows takes: a key's name, a value's name, and a whole
// subkey path (the longest counted string its calls pass on).
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxSubKeyLength = 32766;

LONG ParseSubKey(LPCWSTR subKey, RegistryPath &path)
{
    path.clear();
    if (!subKey)
        return ERROR_SUCCESS;
    // Looks at one character past the limit and no further, so 32766 characters pass, 32767 fail,
    // and a string without an end is not scanned on.
    if (wcsnlen(subKey, kMaxSubKeyLength + 1) > kMaxSubKeyLength)
        return ERROR_FILENAME_EXCED_RANGE;
    if (subKey[0] == L'\\')
        return ERROR_BAD_PATHNAME;
    std::wstring part;
    for (const wchar_t *p = subKey;; ++p) {
        if (*p == L'\\' || *p == L'\0') {
            if (part.size() > kMaxKeyNameLength)
                return ERROR_INVALID_PARAMETER;
            // A trailing or doubled backslash names nothing more.
            if (!part.empty())
                path.push_back({ part, FoldRegistryName(part) });
            part.clear();
            if (*p == L'\0')
                break;
        } else {
            part.push_back(*p);
        }
    }
    return ERROR_SUCCESS;
}

RegistryPath Join(const RegistryPath &a, const RegistryPath &b)
{
    RegistryPath joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Empty when the user has no home for the files (reported once).
std::string UserRegistryFolder()
{
    std::string folder;
    if (const char *dir = std::getenv("VN_REGISTRY_DIR"); dir && *dir) {
        folder = dir;
    } else {
        folder = VnGetUserFolder(VnUserFolder::ConfigHome);
        if (folder.empty()) {
            static bool reported = false;
            if (!reported)
                std::fprintf(stderr, "Registry: the user has no home folder (HOME is unset and there is no passwd "
                                     "entry); this user's settings last for this run only\n");
            reported = true;
            return folder;
        }
        folder += "/Quarn/registry";
    }
    // Callers add a slash and a file name, so /tmp/reg// becomes /tmp/reg; a lone / is left, as
    // stripping it would give the empty string that means no folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string InstalledMachineFile()
{
    if (const char *file = std::getenv("VN_INSTALL_REGISTRY"); file && *file)
        return file;
    char exe[4096];
    // readlink does not terminate what it writes, so one byte is kept back for the zero added
    // below. If it fails, the search starts from the current directory.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string folder = ".";
    if (n > 0) {
        exe[n] = '\0';
        folder = exe;
        folder.erase(folder.rfind('/'));
    }
    const std::string candidates[] = { folder + "/../share/vectrine/registry/HKLM.reg", folder + "/HKLM.reg" };
    for (const std::string &candidate : candidates) {
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0)
            return candidate;
    }
    // With neither file present the first candidate is still returned, so the hive always gets a
    // path.
    return candidates[0];
}

// The caller must have checked that out has room for the name and its terminator.
void CopyName(const std::wstring &name, LPWSTR out)
{
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
}

} // namespace

ProcessRegistry &ProcessRegistry::Instance()
{
    // Never destroyed: destructors of other objects may still read settings
    // after the exit handler has written everything.
    static ProcessRegistry *registry = [] {
        auto *created = new ProcessRegistry;
        std::atexit(&ProcessRegistry::FlushAtExit);
        return created;
    }();
    return *registry;
}

// The lock is held across the fork so that the child does not inherit a half-changed tree, or a
// mutex owned by a thread that does not exist in it. Parent and child each unlock their own copy.
void ProcessRegistry::PrepareFork()
{
    Instance().m_mutex.lock();
}

void ProcessRegistry::ParentAfterFork()
{
    Instance().m_mutex.unlock();
}

void ProcessRegistry::ChildAfterFork()
{
    // Changes not yet written belong to the parent, which writes them itself;
    // the child reads the files afresh.
    ProcessRegistry &registry = Instance();
    for (RegistryHive *hive : { registry.m_user.get(), registry.m_machineCopy.get() })
        if (hive)
            hive->Forget();
    registry.m_mutex.unlock();
}

ProcessRegistry::ProcessRegistry()
{
    pthread_atfork(&ProcessRegistry::PrepareFork, &ProcessRegistry::ParentAfterFork, &ProcessRegistry::ChildAfterFork);
    for (int i = 0; i < 4; ++i) {
        m_predefined[i].root = static_cast<Root>(i);
        m_predefined[i].access = KEY_ALL_ACCESS;
        m_predefined[i].predefined = true;
    }
}

void ProcessRegistry::FlushAtExit()
{
    ProcessRegistry &registry = Instance();
    std::lock_guard lock(registry.m_mutex);
    registry.FlushDirty(true);
    // Anything changed later, by other objects going away, is written at once.
    registry.m_exiting = true;
}

// Brings the object back to its state before first use: open handles become invalid, and the next
// Find builds the hives again from the environment as it is then.
void ProcessRegistry::Reset()
{
    std::lock_guard lock(m_mutex);
    m_keys.clear();
    m_user.reset();
    m_machineCopy.reset();
    m_machineInstalled.reset();
    // The stacks hold plain pointers to the hives just freed, so they must go with them.
    for (auto &stacks : m_stacks)
        stacks.clear();
    // The predefined records outlive the hives, and their cached values point into the freed
    // trees, so those lists are emptied too.
    for (KeyRecord &record : m_predefined) {
        record.generation = 0;
        record.subKeys.clear();
        record.values.clear();
    }
    m_exiting = false;
}

// Runs from Find, so a call that has looked up its handle can rely on the hives and stacks being
// there. m_user doubles as the sign that the work is done. The empty root gets no stacks.
void ProcessRegistry::EnsureHives()
{
    if (m_user)
        return;
    // Without a folder the user's hives have no file: changes hold for this
    // run and every flush fails, rather than landing somewhere unexpected.
    const std::string folder = UserRegistryFolder();
    const bool kept = !folder.empty();
    m_user = std::make_unique<RegistryHive>(kept ? folder + "/HKCU.reg" : std::string(), kept, "HKEY_CURRENT_USER");
    m_machineCopy = std::make_unique<RegistryHive>(kept ? folder + "/HKLM.reg" : std::string(), kept,
                                                   "HKEY_LOCAL_MACHINE: this user's changes over the installation's file");
    m_machineInstalled = std::make_unique<RegistryHive>(InstalledMachineFile(), false, "HKEY_LOCAL_MACHINE");
    const RegistryPath classes = { { L"Software", L"SOFTWARE" }, { L"Classes", L"CLASSES" } };
    m_stacks[static_cast<int>(Root::CurrentUser)] = { Stack { m_user.get(), nullptr, {} } };
    m_stacks[static_cast<int>(Root::LocalMachine)] = { Stack { m_machineCopy.get(), m_machineInstalled.get(), {} } };
    // HKEY_CLASSES_ROOT is a merged view of Software\Classes in the user's and the machine's
    // hives. The order matters: reads take the first stack that has an answer, so the user's
    // classes win, while the last stack is the default for writes.
    m_stacks[static_cast<int>(Root::ClassesRoot)] = {
        Stack { m_user.get(), nullptr, classes },
        Stack { m_machineCopy.get(), m_machineInstalled.get(), classes },
    };
}

const std::vector<ProcessRegistry::Stack> &ProcessRegistry::StacksOf(Root root) const
{
    return m_stacks[static_cast<int>(root)];
}

// A handle is looked up as a number and never followed as a pointer, so a closed or made-up one
// gives ERROR_INVALID_HANDLE. The record stays valid only while the mutex is held, since CloseKey
// on another thread may free it.
LONG ProcessRegistry::Find(HKEY key, KeyRecord *&record)
{
    EnsureHives();
    const auto value = reinterpret_cast<uintptr_t>(key);
    if (key == HKEY_CLASSES_ROOT) {
        record = &m_predefined[static_cast<int>(Root::ClassesRoot)];
    } else if (key == HKEY_CURRENT_USER) {
        record = &m_predefined[static_cast<int>(Root::CurrentUser)];
    } else if (key == HKEY_LOCAL_MACHINE) {
        record = &m_predefined[static_cast<int>(Root::LocalMachine)];
    } else if (key == HKEY_USERS || key == HKEY_CURRENT_CONFIG || key == HKEY_PERFORMANCE_DATA) {
        // Roots this system has nothing under: present, empty and read-only.
        record = &m_predefined[static_cast<int>(Root::Empty)];
    } else {
        auto it = m_keys.find(value);
        if (it == m_keys.end())
            return ERROR_INVALID_HANDLE;
        record = it->second.get();
    }
    return ERROR_SUCCESS;
}

void ProcessRegistry::Refresh(Root root)
{
    for (const Stack &stack : StacksOf(root)) {
        stack.upper->Refresh();
        if (stack.lower)
            stack.lower->Refresh();
    }
}

// Finds the key at path in both hives of one stack; either result may be null. If the lower hive
// has Software\App and the upper only Software, the answer is a null upper and the lower App. If
// the upper marks Software\App as deleted, then App and everything under it resolve to nothing,
// whatever the lower hive holds.
ProcessRegistry::StackKey ProcessRegistry::Resolve(const Stack &stack, const RegistryPath &path) const
{
    const HiveKey *upper = &stack.upper->Tree();
    // Once set, blocked stays set for the rest of the walk: an opaque key hides the lower hive for
    // itself and for all keys beneath it.
    bool blocked = !stack.lower || upper->opaque;
    auto walkUpper = [&](const RegistryName &part) {
        // A part missing from the upper hive is no reason to stop, as the lower hive may still
        // have the key.
        if (!upper)
            return true;
        upper = upper->Child(part.folded);
        if (upper && upper->deleted)
            return false;
        if (upper && upper->opaque)
            blocked = true;
        return true;
    };
    for (const RegistryName &part : stack.prefix)
        if (!walkUpper(part))
            return {};
    for (const RegistryName &part : path)
        if (!walkUpper(part))
            return {};
    const HiveKey *lower = nullptr;
    if (!blocked) {
        lower = &stack.lower->Tree();
        auto walkLower = [&](const RegistryName &part) {
            if (lower) {
                lower = lower->Child(part.folded);
                if (lower && lower->deleted)
                    lower = nullptr;
            }
        };
        for (const RegistryName &part : stack.prefix)
            walkLower(part);
        for (const RegistryName &part : path)
            walkLower(part);
    }
    return { upper, lower };
}

// An empty path is the root itself, which exists even for the root that has no stacks.
bool ProcessRegistry::Exists(Root root, const RegistryPath &path) const
{
    if (path.empty())
        return true;
    for (const Stack &stack : StacksOf(root))
        if (Resolve(stack, path).Exists())
            return true;
    return false;
}

const RegistryValue *ProcessRegistry::FindValue(Root root, const RegistryPath &path, const std::wstring &folded) const
{
    for (const Stack &stack : StacksOf(root)) {
        const StackKey key = Resolve(stack, path);
        if (key.upper)
            if (const RegistryValue *value = key.upper->FindValue(folded))
                return value;
        // A mask hides the value only in the lower hive of its own stack; the search still goes on
        // to the next stack.
        if (key.lower && !(key.upper && key.upper->IsMasked(folded)))
            if (const RegistryValue *value = key.lower->FindValue(folded))
                return value;
    }
    return nullptr;
}

// Picks the first stack that already has the key, so a change lands where reads look first. The
// root must have at least one stack, because back() is used as the fallback; callers turn away the
// empty root beforehand.
const ProcessRegistry::Stack &ProcessRegistry::WriteStack(Root root, const RegistryPath &path) const
{
    const auto &stacks = StacksOf(root);
    if (!path.empty())
        for (const Stack &stack : stacks)
            if (Resolve(stack, path).Exists())
                return stack;
    return stacks.back();
}

const ProcessRegistry::Stack &ProcessRegistry::CreationStack(Root root, const RegistryPath &path) const
{
    // A new class key goes where its nearest existing parent is, the user's
    // classes first; a new top-level one goes to the machine's.
    const auto &stacks = StacksOf(root);
    // Tries the path itself and then ever shorter parents. Making .txt\shell under
    // HKEY_CLASSES_ROOT goes to the user's hive if .txt is there, even when the machine has .txt
    // as well. As in WriteStack, the root needs at least one stack.
    for (size_t length = path.size(); length > 0; --length) {
        const RegistryPath parent(path.begin(), path.begin() + static_cast<ptrdiff_t>(length));
        for (const Stack &stack : stacks)
            if (Resolve(stack, parent).Exists())
                return stack;
    }
    return stacks.back();
}

// Fills the record's merged lists of subkeys and values, which give the enumeration calls their
// index order. record.values points into the hives' trees, so a list from an older generation must
// not be read; callers refresh the hives first and then come here.
void ProcessRegistry::Cache(KeyRecord &record)
{
    const uint64_t generation = RegistryHive::Generation();
    if (record.generation == generation)
        return;
    record.subKeys.clear();
    record.values.clear();
    // emplace keeps the first spelling it is given, so where several hives have the same key the
    // name from the upper, earlier one is shown.
    std::map<std::wstring, std::wstring> names; // folded -> as written, in enumeration order
    const auto &stacks = StacksOf(record.root);
    for (const Stack &stack : stacks) {
        const StackKey key = Resolve(stack, record.path);
        if (key.upper)
            for (const auto &[folded, child] : key.upper->children)
                if (!child->deleted)
                    names.emplace(folded, child->name);
        // A child the upper hive also has is skipped: a live one is listed already, and a deleted
        // one must stay hidden.
        if (key.lower)
            for (const auto &[folded, child] : key.lower->children)
                if (!child->deleted && !(key.upper && key.upper->Child(folded)))
                    names.emplace(folded, child->name);
    }
    for (auto &[folded, name] : names)
        record.subKeys.push_back(std::move(name));

    // Values in the order they were made, the lowest file's first; a value of
    // a higher file takes the place of the one it hides.
    std::unordered_map<std::wstring_view, size_t> positions;
    // A replaced value keeps its place in the list. With A and B below and B and C above, the
    // result is A, the upper B, then C, so B stays at index 1.
    auto add = [&](const RegistryValue &value) {
        auto [slot, added] = positions.try_emplace(value.folded, record.values.size());
        if (added)
            record.values.push_back(&value);
        else
            record.values[slot->second] = &value;
    };
    // Goes through the stacks backwards so that the ones reads prefer come last and replace what
    // was added before them.
    for (auto stack = stacks.rbegin(); stack != stacks.rend(); ++stack) {
        const StackKey key = Resolve(*stack, record.path);
        if (key.lower)
            for (const RegistryValue &value : key.lower->values)
                if (!(key.upper && key.upper->IsMasked(value.folded)))
                    add(value);
        if (key.upper)
            for (const RegistryValue &value : key.upper->values)
                add(value);
    }
    record.generation = generation;
}

// Works through all the root's stacks, because under HKEY_CLASSES_ROOT the same key can be in both
// and the machine's would appear once the user's was gone. The result tells whether any stack had
// it.
bool ProcessRegistry::DeleteKeyIn(Root root, const RegistryPath &path)
{
    bool found = false;
    for (const Stack &stack : StacksOf(root)) {
        const StackKey key = Resolve(stack, path);
        if (!key.Exists())
            continue;
        found = true;
        const bool hideBelow = key.lower != nullptr;
        stack.upper->Apply({ hideBelow ? RegistryChange::Kind::MarkDeleted : RegistryChange::Kind::RemoveKey,
                             Join(stack.prefix, path), {} });
    }
    return found;
}

// Deletes the value from the first stack that shows it and then stops, so a value of the same name
// in a later stack becomes visible. DeleteContents calls this in a loop for that reason.
bool ProcessRegistry::DeleteValueIn(Root root, const RegistryPath &path, const std::wstring &folded)
{
    for (const Stack &stack : StacksOf(root)) {
        const StackKey key = Resolve(stack, path);
        const bool inUpper = key.upper && key.upper->FindValue(folded);
        const bool inLower
            = key.lower && key.lower->FindValue(folded) && !(key.upper && key.upper->IsMasked(folded));
        if (!inUpper && !inLower)
            continue;
        RegistryValue named;
        named.folded = folded;
        // If the lower hive shows the value, it is masked there, which also removes an upper value
        // of that name; otherwise removing the upper one is enough.
        stack.upper->Apply({ inLower ? RegistryChange::Kind::MaskValue : RegistryChange::Kind::RemoveValue,
                             Join(stack.prefix, path), std::move(named) });
        return true;
    }
    return false;
}

// The write is made durable only while exiting, when no later flush can be counted on to sync it.
LONG ProcessRegistry::Changed(const KeyRecord &record)
{
    // Keys the program opened are written when closed; a change made straight
    // through a root has no close to wait for. The change itself has been
    // made either way: a file that cannot be written is reported, keeps the
    // change pending, and answers RegFlushKey with the error.
    if (record.predefined || m_exiting)
        FlushDirty(m_exiting);
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::FlushDirty(bool durable)
{
    LONG result = ERROR_SUCCESS;
    for (RegistryHive *hive : { m_user.get(), m_machineCopy.get() }) {
        // A hive written earlier without waiting for the disk is no longer dirty but still
        // unsynced, so a durable flush has to take it as well. The installed hive is not in the
        // list because changes go to upper hives only.
        if (hive && (hive->Dirty() || (durable && hive->Unsynced()))) {
            const LONG error = hive->Flush(durable);
            // The first error is kept, and the second hive is still tried.
            if (result == ERROR_SUCCESS)
                result = error;
        }
    }
    return result;
}

LONG ProcessRegistry::FlushAll()
{
    std::lock_guard lock(m_mutex);
    return FlushDirty(true);
}

LONG ProcessRegistry::CheckKey(HKEY key)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    return Find(key, record);
}

// Opens the key at subKey under base, or makes it if create is set. The rights of base matter only
// when a key has to be made; opening an existing one needs none. The result and disposition are
// written only on success.
LONG ProcessRegistry::OpenKey(HKEY base, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *parent;
    if (LONG error = Find(base, parent))
        return error;
    if (!result)
        return ERROR_INVALID_PARAMETER;
    RegistryPath relative;
    if (LONG error = ParseSubKey(subKey, relative))
        return error;
    Refresh(parent->root);
    // A record holds a path and not a node, so a handle to a key deleted elsewhere is noticed
    // here, and works again if the key is made anew.
    if (!Exists(parent->root, parent->path))
        return ERROR_KEY_DELETED;
    RegistryPath path = Join(parent->path, relative);
    const bool existed = Exists(parent->root, path);
    if (!existed) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        if (!(parent->access & KEY_CREATE_SUB_KEY) || parent->root == Root::Empty)
            return ERROR_ACCESS_DENIED;
        const Stack &stack = CreationStack(parent->root, path);
        // The prefix turns a path of the root into one of the hive: .txt under HKEY_CLASSES_ROOT
        // becomes Software\Classes\.txt.
        stack.upper->Apply({ RegistryChange::Kind::CreateKey, Join(stack.prefix, path), {} });
        // The new key is otherwise written when its handle is closed, which may not happen any
        // more during exit.
        if (m_exiting)
            FlushDirty(true);
    }
    auto record = std::make_unique<KeyRecord>();
    record->root = parent->root;
    record->path = std::move(path);
    record->access = NormaliseAccess(access);
    // Numbers are not given out again after a close, nor after a reset, so an old handle fails in
    // Find instead of reaching some newer key.
    const uintptr_t handle = m_nextHandle;
    m_nextHandle += 4;
    m_keys.emplace(handle, std::move(record));
    *result = reinterpret_cast<HKEY>(handle);
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::CloseKey(HKEY key)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    // Predefined records are not in m_keys, so closing a root succeeds and leaves it usable.
    if (!record->predefined)
        m_keys.erase(reinterpret_cast<uintptr_t>(key));
    // A failed write has been reported and stays pending for the next flush;
    // closing the key still succeeds, as it does on Windows. Other processes
    // see the change at once; the disk gets it without waiting here, as
    // saving many settings one key at a time would otherwise wait for the
    // disk each time.
    FlushDirty(false);
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::FlushKey(HKEY key)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    // Writes both hives, not just the one the key is in, so an error may come from the other file.
    return FlushDirty(true);
}

LONG ProcessRegistry::QueryValue(HKEY key, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!(record->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    const RegistryValue *value = FindValue(record->root, record->path, FoldRegistryName(name ? name : L""));
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    // Without data this only reports the size. A buffer that is too small gets nothing copied, but
    // size is set to what is needed and type has been filled in: a 12-byte value asked for with 8
    // gives 12 and ERROR_MORE_DATA.
    if (size) {
        const auto needed = static_cast<DWORD>(value->data.size());
        if (data && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (data && needed)
            std::memcpy(data, value->data.data(), needed);
        *size = needed;
    }
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::SetValue(HKEY key, LPCWSTR name, DWORD type, const BYTE *data, DWORD size)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    // The empty root is refused here, before WriteStack, which needs a stack to return.
    if (!(record->access & KEY_SET_VALUE) || record->root == Root::Empty)
        return ERROR_ACCESS_DENIED;
    if (!data && size)
        return ERROR_NOACCESS;
    if (name && wcsnlen(name, kMaxValueNameLength + 1) > kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    RegistryValue value;
    value.name = name ? name : L"";
    value.folded = FoldRegistryName(value.name);
    value.type = type;
    value.data = NormaliseRegistryData(type, data, size);
    // If the key is only in the installed hive, applying the change makes its path in the upper
    // one, and the installed file stays as it was.
    const Stack &stack = WriteStack(record->root, record->path);
    stack.upper->Apply({ RegistryChange::Kind::SetValue, Join(stack.prefix, record->path), std::move(value) });
    return Changed(*record);
}

LONG ProcessRegistry::DeleteValue(HKEY key, LPCWSTR name)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    if (!(record->access & KEY_SET_VALUE) || record->root == Root::Empty)
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    // A null name means the key's default value, stored under the empty name.
    if (!DeleteValueIn(record->root, record->path, FoldRegistryName(name ? name : L"")))
        return ERROR_FILE_NOT_FOUND;
    return Changed(*record);
}

// The index counts in the merged list, so adding or deleting subkeys between calls can shift it.
LONG ProcessRegistry::EnumKey(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, PFILETIME writeTime)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    if (!name || !nameLength)
        return ERROR_INVALID_PARAMETER;
    if (!(record->access & KEY_ENUMERATE_SUB_KEYS))
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    Cache(*record);
    if (index >= record->subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    const std::wstring &found = record->subKeys[index];
    // The length given includes room for the terminator, the length returned does not: App needs 4
    // and reports 3. If it is too small, nameLength is left unchanged.
    if (*nameLength < found.size() + 1)
        return ERROR_MORE_DATA;
    CopyName(found, name);
    *nameLength = static_cast<DWORD>(found.size());
    // The time is that of the whole hive holding the parent key, not of the subkey itself.
    if (writeTime)
        *writeTime = WriteStack(record->root, record->path).upper->WriteTime();
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::EnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD type, LPBYTE data,
                         LPDWORD size)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    if (!name || !nameLength || (data && !size))
        return ERROR_INVALID_PARAMETER;
    if (!(record->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    Cache(*record);
    if (index >= record->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegistryValue &value = *record->values[index];
    if (*nameLength < value.name.size() + 1)
        return ERROR_MORE_DATA;
    // Name and type are filled in before the data is checked, so they are valid even when the call
    // ends in ERROR_MORE_DATA because of the data buffer.
    CopyName(value.name, name);
    *nameLength = static_cast<DWORD>(value.name.size());
    if (type)
        *type = value.type;
    if (size) {
        const auto needed = static_cast<DWORD>(value.data.size());
        if (data && *size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (data && needed)
            std::memcpy(data, value.data.data(), needed);
        *size = needed;
    }
    return ERROR_SUCCESS;
}

// Each output is optional. The key and value name lengths are in characters without the
// terminator, so a caller sizing a buffer for the enumeration calls must add one; the largest data
// size is in bytes.
LONG ProcessRegistry::QueryInfo(HKEY key, LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD values,
                         LPDWORD maxValueNameLength, LPDWORD maxValueLength, PFILETIME writeTime)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    if (!(record->access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    Cache(*record);
    DWORD longestKey = 0, longestName = 0, largest = 0;
    for (const std::wstring &name : record->subKeys)
        longestKey = std::max(longestKey, static_cast<DWORD>(name.size()));
    for (const RegistryValue *value : record->values) {
        longestName = std::max(longestName, static_cast<DWORD>(value->name.size()));
        largest = std::max(largest, static_cast<DWORD>(value->data.size()));
    }
    if (subKeys)
        *subKeys = static_cast<DWORD>(record->subKeys.size());
    if (maxSubKeyLength)
        *maxSubKeyLength = longestKey;
    if (values)
        *values = static_cast<DWORD>(record->values.size());
    if (maxValueNameLength)
        *maxValueNameLength = longestName;
    if (maxValueLength)
        *maxValueLength = largest;
    if (writeTime) {
        *writeTime = record->root == Root::Empty ? FILETIME {}
                                                 : WriteStack(record->root, record->path).upper->WriteTime();
    }
    return ERROR_SUCCESS;
}

LONG ProcessRegistry::DeleteKey(HKEY key, LPCWSTR subKey, bool wholeTree)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *parent;
    if (LONG error = Find(key, parent))
        return error;
    RegistryPath relative;
    if (LONG error = ParseSubKey(subKey, relative))
        return error;
    Refresh(parent->root);
    if (!Exists(parent->root, parent->path))
        return ERROR_KEY_DELETED;
    // Deleting the key of the handle itself needs the right to; a subkey is
    // opened afresh for the delete, as Windows does.
    if (relative.empty() && !(parent->access & kDeleteAccess))
        return ERROR_ACCESS_DENIED;
    const RegistryPath path = Join(parent->path, relative);
    // An empty path here is a root itself, which cannot be deleted.
    if (path.empty() || parent->root == Root::Empty)
        return path.empty() ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (!Exists(parent->root, path))
        return ERROR_FILE_NOT_FOUND;
    // A plain delete takes only a key without subkeys. They are counted on a temporary record,
    // through the same merge of the hives that enumeration uses, so subkeys already hidden by a
    // delete mark do not stand in the way.
    if (!wholeTree) {
        KeyRecord probe;
        probe.root = parent->root;
        probe.path = path;
        Cache(probe);
        if (!probe.subKeys.empty())
            return ERROR_ACCESS_DENIED;
    }
    DeleteKeyIn(parent->root, path);
    return Changed(*parent);
}

// Empties the key but keeps it. All checks come before the first change, so a refusal leaves
// everything in place; the right to set values is asked for only if there are values to delete.
LONG ProcessRegistry::DeleteContents(HKEY key)
{
    std::lock_guard lock(m_mutex);
    KeyRecord *record;
    if (LONG error = Find(key, record))
        return error;
    constexpr REGSAM needed = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;
    if ((record->access & needed) != needed || record->root == Root::Empty)
        return ERROR_ACCESS_DENIED;
    Refresh(record->root);
    if (!Exists(record->root, record->path))
        return ERROR_KEY_DELETED;
    Cache(*record);
    if (!record->values.empty() && !(record->access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const std::vector<std::wstring> subKeys = record->subKeys;
    // Deleting erases the values the record points to, so their folded names are copied out before
    // anything is changed.
    std::vector<std::wstring> values;
    for (const RegistryValue *value : record->values)
        values.push_back(value->folded);
    for (const std::wstring &name : subKeys) {
        RegistryPath path = record->path;
        path.push_back({ name, FoldRegistryName(name) });
        DeleteKeyIn(record->root, path);
    }
    // Under HKEY_CLASSES_ROOT a value can be in both the user's and the machine's classes. The
    // first pass removes the user's, the second hides the machine's, and the third finds nothing
    // and ends the loop.
    for (const std::wstring &folded : values)
        while (DeleteValueIn(record->root, record->path, folded)) {
        }
    return Changed(*record);
}

void ResetRegistryForTests()
{
    ProcessRegistry::Instance().Reset();
}

// Writes and syncs the hives with pending changes and returns the first error, or ERROR_SUCCESS
// when there was nothing to do.
long FlushRegistry()
{
    return ProcessRegistry::Instance().FlushAll();
}

} // namespace vn::win32
