// The process's registry: the hive files, the predefined roots seen through
// them, and the open keys.
//
// HKEY_CURRENT_USER is the user's file. HKEY_LOCAL_MACHINE is the user's copy
// laid over the installation's file: reads look in the copy first, writes go
// to the copy, and a delete of something the installation holds leaves a mark
// in the copy that hides it. HKEY_CLASSES_ROOT is Software\Classes of the
// user's hive laid over that of the machine's. An open key names its root and
// path, not a node, so that it survives re-reading a file another process
// rewrote; a key deleted under it answers ERROR_KEY_DELETED.
#pragma once
#include "RegistryHive.h"
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vn::win32 {

class ProcessRegistry {
public:
    static ProcessRegistry &Instance();

    LONG CheckKey(HKEY key);
    LONG OpenKey(HKEY base, LPCWSTR subKey, REGSAM access, bool create, PHKEY result, LPDWORD disposition);
    LONG CloseKey(HKEY key);
    LONG FlushKey(HKEY key);
    LONG QueryValue(HKEY key, LPCWSTR name, LPDWORD type, LPBYTE data, LPDWORD size);
    LONG SetValue(HKEY key, LPCWSTR name, DWORD type, const BYTE *data, DWORD size);
    LONG DeleteValue(HKEY key, LPCWSTR name);
    LONG EnumKey(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, PFILETIME writeTime);
    LONG EnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD type, LPBYTE data,
                   LPDWORD size);
    LONG QueryInfo(HKEY key, LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD values, LPDWORD maxValueNameLength,
                   LPDWORD maxValueLength, PFILETIME writeTime);
    // Deletes subKey of key (key itself when subKey is empty); without
    // wholeTree a key with subkeys is refused.
    LONG DeleteKey(HKEY key, LPCWSTR subKey, bool wholeTree);
    // Deletes every subkey and value of key, keeping the key.
    LONG DeleteContents(HKEY key);
    LONG FlushAll();
    void Reset();

private:
    enum class Root { ClassesRoot, CurrentUser, LocalMachine, Empty };
    struct Stack {
        RegistryHive *upper { nullptr };
        RegistryHive *lower { nullptr };
        RegistryPath prefix;
    };
    // A key as one stack has it: the copy's node over the file's below.
    struct StackKey {
        const HiveKey *upper { nullptr };
        const HiveKey *lower { nullptr };
        bool Exists() const { return upper || lower; }
    };
    struct KeyRecord {
        Root root { Root::Empty };
        RegistryPath path;
        REGSAM access { 0 };
        bool predefined { false };
        // Enumeration lists, valid while the hives' generation is unchanged.
        uint64_t generation { 0 };
        std::vector<std::wstring> subKeys;
        std::vector<const RegistryValue *> values;
    };

    ProcessRegistry();
    ~ProcessRegistry() = delete;
    static void FlushAtExit();
    static void PrepareFork();
    static void ParentAfterFork();
    static void ChildAfterFork();

    void EnsureHives();
    const std::vector<Stack> &StacksOf(Root root) const;
    LONG Find(HKEY key, KeyRecord *&record);
    void Refresh(Root root);
    StackKey Resolve(const Stack &stack, const RegistryPath &path) const;
    bool Exists(Root root, const RegistryPath &path) const;
    const RegistryValue *FindValue(Root root, const RegistryPath &path, const std::wstring &folded) const;
    const Stack &WriteStack(Root root, const RegistryPath &path) const;
    const Stack &CreationStack(Root root, const RegistryPath &path) const;
    void Cache(KeyRecord &record);
    // Deletes through every stack that has the key; false when none has it.
    bool DeleteKeyIn(Root root, const RegistryPath &path);
    bool DeleteValueIn(Root root, const RegistryPath &path, const std::wstring &folded);
    LONG Changed(const KeyRecord &record);
    // Writes what changed; durable also waits for the disk (RegFlushKey, exit).
    LONG FlushDirty(bool durable);

    std::mutex m_mutex;
    bool m_exiting { false };
    std::unique_ptr<RegistryHive> m_user;
    std::unique_ptr<RegistryHive> m_machineCopy;
    std::unique_ptr<RegistryHive> m_machineInstalled;
    std::vector<Stack> m_stacks[4];
    KeyRecord m_predefined[4];
    std::unordered_map<uintptr_t, std::unique_ptr<KeyRecord>> m_keys;
    uintptr_t m_nextHandle { 0x1000 };
};

} // namespace vn::win32
