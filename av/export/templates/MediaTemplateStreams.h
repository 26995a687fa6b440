// The containers of a preset that hold only attributes and other containers:
// the video and audio streams, their compressions and the multiplexer.
#pragma once

#include "export/templates/MediaTemplateObject.h"

namespace QuarnAV {

class CMediaTemplateStream : public CMediaTemplateObject
{
public:
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;
};

class CMediaTemplateVideoStream : public CMediaTemplateStream
{
public:
    // Attributes, then a video compression; a stream whose first other child
    // is no video compression fails to load.
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateVideoStream(*this); }
    LPCWSTR GetNodeName() const override { return L"video_stream"; }
};

class CMediaTemplateAudioStream : public CMediaTemplateStream
{
public:
    // Attributes, then an audio compression if the next child is one.
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateAudioStream(*this); }
    LPCWSTR GetNodeName() const override { return L"audio_stream"; }
};

// Compressions and the multiplexer read attributes up to the first child
// that is none.
class CMediaTemplateVideoCompression : public CMediaTemplateObject
{
public:
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateVideoCompression(*this); }
    LPCWSTR GetNodeName() const override { return L"video_compression"; }
};

class CMediaTemplateAudioCompression : public CMediaTemplateObject
{
public:
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateAudioCompression(*this); }
    LPCWSTR GetNodeName() const override { return L"audio_compression"; }
};

class CMediaTemplateMux : public CMediaTemplateObject
{
public:
    long Load(IXMLDOMNode* node) override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) const override;
    Visit_Result Accept(CMediaTemplateVisitor& visitor) override;

protected:
    CMediaTemplateObject* BaseClone() const override { return new CMediaTemplateMux(*this); }
    LPCWSTR GetNodeName() const override { return L"mux"; }
};

} // namespace QuarnAV
