// What hears a change of preferences: the application (open documents and
// views), the autosave timers. Listeners register themselves; the
// preferences call them without knowing who they are.
#pragma once

struct PreferenceChange;

class CPreferenceListener
{
public:
    virtual void OnPreferenceChange(const PreferenceChange& change) = 0;

protected:
    ~CPreferenceListener() = default;
};

// The listeners of the process: they hear every preferences object (the
// program has one). Not owned; a listener removes itself before it goes.
class CPreferenceListeners
{
public:
    static void Add(CPreferenceListener* pListener);
    static void Remove(CPreferenceListener* pListener);
    // Each listener in the order added; one that a listener removes meanwhile
    // is not called.
    static void Notify(const PreferenceChange& change);
};
