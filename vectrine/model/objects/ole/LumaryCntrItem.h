// CLumaryCntrItem: the container item through which a picture object (a
// filled object whose fill is a shared bitmap) is edited in the photo
// editor. The picture goes to the editor through a temporary bitmap file
// whose name the editor is told ("File=<name>"), and comes back through the
// same file when the editor reports a change or a save; the object's fill is
// then replaced, as one undoable edit.
#pragma once

#include "model/objects/ole/VectrineCntrItem.h"

class CFilledDo;
class CSharedBitmap;

class CLumaryCntrItem : public CVectrineCntrItem
{
    DECLARE_SERIAL(CLumaryCntrItem)
public:
    explicit CLumaryCntrItem(COleDocument* pContainer = nullptr, int spread = -1, CFilledDo* pObject = nullptr);
    ~CLumaryCntrItem() override;

    // The photo editor's class.
    static const CLSID& GetEditorClassId();
    // Opens the object's picture in the photo editor: a new item of the
    // container, running the editor; null (nothing left behind) when the
    // editor cannot be had.
    static CLumaryCntrItem* EditPicture(COleDocument* pContainer, int spread, CFilledDo* pObject);

    void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam) override;

    const CString& GetFileName() const { return m_file; }
    // The bits a pixel the file is written with: 1, 4, 8 and 24 are kept,
    // anything else is written as 24.
    static int FileBitsPerPixel(int bitsPerPixel);
    // Writes the object's picture into the exchange file (a new temporary
    // name the first time); false when there is no picture or no file.
    bool WriteExchangeFile();
    // Tells the running editor the file's name.
    bool SendFileName();
    // Reads the file back as the object's picture, scaling the fill by the
    // ratio of new to old pixel size; false leaves the object as it was.
    bool ReadExchangeFile();

private:
    CFilledDo* GetPictureObject() const;
    CSharedBitmap* GetSharedBitmap() const;

    CString m_file;
};
