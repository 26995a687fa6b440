// The picture codec the rendering library installs when it loads: Qt's image
// readers and writers and its smooth scaling.
#include "bitmaps/PictureCodec.h"
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstring>

namespace QuarnGDI::Detail {

namespace {

// Both 32-bit formats lay a pixel out as Picture does, so rows are copied without conversion; the
// format alone decides whether Qt heeds the top byte. argb must hold width * height pixels.
QImage ToQImage(const Picture &picture)
{
    QImage img(picture.width, picture.height, picture.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (LONG y = 0; y < picture.height; ++y)
        std::memcpy(img.scanLine(y), picture.argb.data() + size_t(y) * picture.width, size_t(picture.width) * 4);
    return img;
}

bool FromQImage(const QImage &source, Picture &out)
{
    if (source.isNull()) return false;
    // The flags come from the source, before the conversion below: an ARGB32 image reports an
    // alpha channel even when the picture it came from had none.
    out.alpha = source.hasAlphaChannel();
    out.grey = source.format() == QImage::Format_Grayscale8 || source.isGrayscale();
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    out.width = img.width();
    out.height = img.height();
    out.argb.resize(size_t(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out.argb.data() + size_t(y) * img.width(), img.constScanLine(y), size_t(img.width()) * 4);
    return true;
}

bool ReadFrom(QImageReader &reader, const std::function<bool(LONG, LONG)> &fits, Picture &out)
{
    const QSize size = reader.size();
    // The size comes from the header, so a picture that fits refuses costs no pixel memory. When
    // the reader cannot tell the size, fits is not asked and decoding goes ahead.
    if (size.isValid() && !fits(size.width(), size.height())) return false;
    QImage img;
    return reader.read(&img) && FromQImage(img, out);
}

class CQtPictureCodec final : public CPictureCodec
{
public:
    bool Read(const void *data, size_t size, const char *format, const std::function<bool(LONG, LONG)> &fits,
              Picture &out) const override
    {
        // Wraps the caller's memory without copying it, so data has to stay valid until this call
        // returns; the buffer is opened for reading only and leaves it unchanged.
        QByteArray bytes = QByteArray::fromRawData(static_cast<const char *>(data), static_cast<qsizetype>(size));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
        return ReadFrom(reader, fits, out);
    }

    bool ReadFile(const std::string &nativePath, const std::function<bool(LONG, LONG)> &fits,
                  Picture &out) const override
    {
        QImageReader reader(QString::fromStdString(nativePath));
        return ReadFrom(reader, fits, out);
    }

    bool Write(const Picture &in, bool jpeg, int quality, std::vector<BYTE> &file) const override
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QImage image = jpeg ? ToQImage(in).convertToFormat(QImage::Format_RGB888) : ToQImage(in);
        const bool saved = image.save(&buffer, jpeg ? "JPEG" : "PNG", jpeg ? quality : -1);
        // The vector is replaced even when saving failed, so only the returned flag tells whether
        // its bytes are a whole file.
        file.assign(bytes.constData(), bytes.constData() + bytes.size());
        return saved;
    }

    bool WriteFile(const Picture &in, const std::string &nativePath) const override
    {
        return ToQImage(in).save(QString::fromStdString(nativePath));
    }

    bool Scale(const Picture &in, LONG width, LONG height, Picture &out) const override
    {
        // The result is exactly width by height, stretched if the proportions differ. A zero or
        // negative size gives a null image, which FromQImage turns into false.
        return FromQImage(ToQImage(in).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), out);
    }

    bool ScaleGrey(const std::vector<BYTE> &in, LONG width, LONG height, LONG toWidth, LONG toHeight,
                   std::vector<BYTE> &out) const override
    {
        QImage a(width, height, QImage::Format_Grayscale8);
        // QImage starts each row on a 4-byte boundary while the vector packs them: at width 5 the
        // rows lie 8 bytes apart in the image and 5 in the vector, so one copy of the whole block
        // would skew the picture.
        for (LONG y = 0; y < height; ++y) std::memcpy(a.scanLine(y), in.data() + size_t(y) * width, size_t(width));
        const QImage scaled = a.scaled(toWidth, toHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (scaled.isNull()) return false;
        out.resize(size_t(toWidth) * toHeight);
        for (LONG y = 0; y < toHeight; ++y)
            std::memcpy(out.data() + size_t(y) * toWidth, scaled.constScanLine(y), size_t(toWidth));
        return true;
    }
};

const CQtPictureCodec g_qtCodec;
// Exists for its initializer, which installs the codec during static initialization. It has to
// stay below g_qtCodec, since objects in one source file are initialized from top to bottom.
const bool g_installed = [] {
    SetPictureCodec(&g_qtCodec);
    return true;
}();

}  // namespace

}  // namespace QuarnGDI::Detail
