// A piece of work the program does when it has nothing else to do, queued
// on the application (CVectrineApp::AddIdleTask).
#pragma once

class CIdleWorker
{
public:
    virtual ~CIdleWorker() = default;
    virtual void DoIdleWork() = 0;
    // Whether the queue deletes the worker once it has run (or is cleared).
    virtual bool DeleteWhenDone() { return false; }
};
