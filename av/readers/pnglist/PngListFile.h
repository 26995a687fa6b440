// The engine's image-list file: closed before the common library's part goes.
#pragma once

#include <Common/PNGListFile.h>

namespace QuarnAV {

class CPngListFile : public QCPNGListFile
{
public:
    ~CPngListFile() override { Close(); }
};

} // namespace QuarnAV
