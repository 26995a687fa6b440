// An image list whose images are stored as PNG. Images read as 24-bit (32-bit when
// they carry alpha or a transparent entry; 8-bit for grey without alpha), blue,
// green, red order, top row first.
#pragma once

#include "ImageListFile.h"

class QCPNGListFile : public QCImageListFile
{
public:
    QCPNGListFile() = default;
    ~QCPNGListFile() override;

protected:
    BOOL DecodeImage(const std::vector<BYTE>& bytes, IMGBITMAPHANDLE* bitmap) override;
    BOOL EncodeImage(const IMGBITMAPHANDLE* bitmap, std::vector<BYTE>& bytes) override;
};
