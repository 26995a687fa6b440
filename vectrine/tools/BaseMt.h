// CBaseMt: the base of the view's mouse tools. Drawing objects name the
// pointer tool that edits them by its run-time class; the view's tool
// command target switches to the tool of that class.
#pragma once

#include <afx.h>

class CBaseMt : public CObject
{
    DECLARE_DYNAMIC(CBaseMt)
public:
    ~CBaseMt() override = default;

protected:
    CBaseMt() = default;
};
