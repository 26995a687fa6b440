// What an image-adjustment thread tells when its work is done.
#pragma once

class AdjustImageThread;

class AdjustImageThreadOwner
{
public:
    // Called on the worker thread once the filter has run or stopped.
    virtual void OnThreadFinished(AdjustImageThread* pThread) = 0;
    virtual ~AdjustImageThreadOwner() = default;
};
