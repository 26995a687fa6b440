// Data objects as Qt's MIME data and back, for the desktop's clipboard and
// drag and drop. Internal; the only header of the library with Qt in it.
#pragma once
#include "com/ComObject.h"
#include <QMimeData>
#include <QStringList>
#include <vector>

namespace oleimpl {

// A data object's formats offered as MIME types; each is rendered from the
// data object only when a reader asks for it (a paste or a drop).
class VnMimeData final : public QMimeData {
    Q_DISABLE_COPY(VnMimeData)
public:
    explicit VnMimeData(IDataObject *pData);
    ~VnMimeData() override;

    IDataObject *DataObject() const { return m_pData; }
    // Lets the data object go: nothing is offered any more.
    void Detach();
    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    enum class Kind { Exact, Text, Image, QtImage, UriList };
    struct Offer {
        QString mime;
        Kind kind;
        UINT format;   // the source format (Exact), else the best one for the kind
        DWORD tymed;
    };
    const Offer *Find(const QString &mimeType) const;
    bool Fetch(UINT format, DWORD tymed, STGMEDIUM &medium) const;

    IDataObject *m_pData;
    std::vector<Offer> m_offers;
};

// A data object over MIME data of another program (or of Qt): its MIME
// types as clipboard formats, converted when asked. Source() says where the
// data is now; null means it is gone.
class MimeDataObject : public IDataObject, public ObjectRoot {
public:
    BEGIN_COM_MAP(MimeDataObject)
        COM_INTERFACE_ENTRY_IID(IID_IDataObject, IDataObject)
    END_COM_MAP()

    STDMETHODIMP GetData(FORMATETC *pformatetcIn, STGMEDIUM *pmedium) override;
    STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC *pformatetc) override;
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pformatetcOut) override;
    STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppenumFormatEtc) override;
    STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

protected:
    virtual ~MimeDataObject() = default;
    // Called on the user-interface thread only.
    virtual const QMimeData *Source() const = 0;

    struct Format {
        UINT format;
        DWORD tymed;
        QString mime;    // the exact form's MIME type, empty for conversions
        bool storage;
    };
    // The formats the data offers. Asking the desktop for them can take a
    // round trip to another program: a source that knows when they change
    // may keep the answer.
    virtual std::vector<Format> Formats(const QMimeData &data) const { return FormatsOf(data); }
    std::vector<Format> FormatsOf(const QMimeData &data) const;

private:
    bool Render(const QMimeData &data, const Format &format, DWORD tymed, STGMEDIUM &medium) const;
};

// The data of a drag, valid while the drag goes on: Forget() after it.
class DragMimeDataObject : public MimeDataObject {
public:
    explicit DragMimeDataObject(const QMimeData *data) : m_data(data) {}
    void Forget() { m_data = nullptr; }

protected:
    const QMimeData *Source() const override { return m_data; }

private:
    const QMimeData *m_data;
};

// The data object a drop target is given for MIME data: the source's own
// when the drag started in this process, else one over the data (Forget it
// after the event). The reference is the caller's.
IDataObject *DataObjectForMime(const QMimeData *data, DragMimeDataObject **ppForeign);

} // namespace oleimpl
