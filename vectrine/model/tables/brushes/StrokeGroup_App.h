// A category of the application's brush library as archives hold it.
#pragma once

#include <Common/CryptoGroup_AppParent.h>

class StrokeGroup_App : public QCCryptoGroup_AppParent
{
    DECLARE_SERIAL(StrokeGroup_App)
public:
    StrokeGroup_App() = default;
    ~StrokeGroup_App() override;
};
