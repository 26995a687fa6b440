// Writes small documents into the folder given: the document reader's
// starting corpus.
#include "FuzzDocumentSetup.h"
#include "OlderRecords.h"

#include "model/document/VectrineDoc.h"
#include "model/pictures/DIBitmap.h"
#include "model/document/Layer.h"
#include "model/document/Spread.h"
#include "model/document/VnDocModel.h"
#include "model/objects/GroupDo.h"
#include "model/objects/PolyCurveDo.h"
#include "model/objects/containers/BorderDo.h"
#include "model/objects/containers/EnvelopeDo.h"
#include "model/objects/containers/PortholeDo.h"
#include "model/objects/containers/Rotate3dDo.h"
#include "model/objects/containers/RoughenDo.h"
#include "model/objects/connectors/ConnectorDo.h"
#include "model/objects/connectors/ConnectorRouter.h"
#include "model/objects/text/ArtTextDo.h"
#include "model/objects/text/CurveTextDo.h"
#include "model/objects/ole/OleDo.h"
#include "model/objects/ole/VectrineCntrItem.h"
#include "model/objects/pictures/BitmapDo.h"
#include "model/objects/pictures/AdjustImageThreadManager.h"
#include "model/objects/pictures/NewBitmapDo.h"
#include "model/objects/quickshapes/QShapeDo.h"
#include "model/bitmaps/FillSharedBitmap.h"

#include <Q2DEnvelope.h>

#include <Q2DCurve.h>
#include <QuarnGDI/bitmaps/BitmapResource.h>
#include <QuarnGDI/fills/FillSolid.h>
#include <QuarnGDI/bitmaps/LtBitmap.h>
#include <QuarnGDI/transparency/TransparencyAttributes.h>
#include <Raster/RedEyeParams.h>
#include <afxole.h>
#include <vnpath.h>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds documents through the model's own calls and saves them, one function per theme: pages and
// groups, effect containers, text with connectors, then shapes, pictures and an OLE object. Rect
// supplies the filled rectangles they use as content. SaveBomb works differently: it saves an
// ordinary document first, then replaces one stream in it with the block made by ZeroBomb. The
// functions report success as a bool, and main chains them so that the first failure ends the seed
// making. SetUpDocuments runs before any document is made.
Kernel::CPtr<CPolyCurveDo> Rect(const CRect& r)
{
    Q2DCurve curve;
    curve.AddRect(r);
    Kernel::CPtr<CPolyCurveDo> object = new CPolyCurveDo(curve);
    object->SetFill(QuarnGDI::CFillSolid(RGB(10, 200, 30)), false, true);
    return object;
}

bool Save(const std::string& folder, const char* name, int pages, bool facing)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(72000, 36000));
    model.SetIsOptionalFacingPages(facing);
    doc.SetDocModel(model);
    // The page count includes the page already there: for 3 pages, two are inserted after the
    // first.
    if (pages > 1)
        doc.InsertPages(1, pages - 1);
    // The loop counts spreads, not pages, because with facing pages the two numbers need not
    // agree.
    for (int i = 0; i < doc.GetSpreadCount(); ++i) {
        CSpread* spread = doc.GetSpread(i);
        spread->AddObject(Rect(CRect(100, 100, 5000, 4000)).Get());
        CBaseDoVector children;
        children.emplace_back(Rect(CRect(0, 0, 900, 900)).Get());
        Kernel::CPtr<CGroupDo> group = new CGroupDo(children, 0);
        spread->AddObject(group.Get());
    }
    // Only the first spread gets the extra layer, and it is added after the objects.
    doc.GetSpread(0)->AddLayer(new CLayer(CString(L"Top")));
    const std::wstring path = VnFromNativePath(folder + "/" + name);
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

// One of each effect container, each round a rectangle or two.
bool SaveContainers(const std::string& folder)
{
    // The containers are filled by direct calls, so the steps an editing tool would take must be
    // made by hand: the envelope, 3D and roughen containers are told that their children changed
    // before their effect is set.
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(72000, 36000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);

    Kernel::CPtr<CBorderDo> border = new CBorderDo;
    border->SetWidth(900);
    border->SetBorderRect(CRect(1000, 1000, 9000, 6000));
    border->SetCornerPiece(Rect(CRect(0, 0, 100, 100)).Get(), 0);
    border->SetEdgePiece(Rect(CRect(0, 0, 100, 50)).Get(), 0);
    border->Add(Rect(CRect(2000, 2000, 3000, 3000)).Get());
    spread->AddObject(border.Get());

    Kernel::CPtr<CEnvelopeDo> envelope = new CEnvelopeDo;
    envelope->Add(Rect(CRect(10000, 0, 14000, 3000)).Get());
    envelope->OnChildrenChanged();
    Q2DEnvelope shape;
    shape.SetUndistortedBBox(CRect(0, 0, 1000, 1000));
    // Corners run round the square, and controls come in pairs, one pair for each side in the same
    // order. The first pair, (333, -300) and (667, -300), lies between corners (0, 0) and (1000,
    // 0) but 300 outside the box, so that side bows. The other pairs sit on the straight sides at
    // about a third and two thirds, so those stay straight.
    const Q2DDblPoint corners[4] = { { 0, 0 }, { 1000, 0 }, { 1000, 1000 }, { 0, 1000 } };
    const Q2DDblPoint controls[8] = { { 333, -300 }, { 667, -300 }, { 1000, 333 }, { 1000, 667 },
                                      { 667, 1000 },  { 333, 1000 },  { 0, 667 },    { 0, 333 } };
    shape.SetShape(corners, controls);
    envelope->SetEnvelope(shape);
    spread->AddObject(envelope.Get());

    for (int kind : { 0, 1, 2 }) {
        Kernel::CPtr<CPortholeDo> porthole = new CPortholeDo;
        porthole->SetPortholeKind(kind);
        // The larger rectangle goes in first; the second lies wholly inside it, from 1000 to 3000
        // across against 0 to 4000.
        porthole->Add(Rect(CRect(0, 8000, 4000, 12000)).Get());
        porthole->Add(Rect(CRect(1000, 9000, 3000, 11000)).Get());
        spread->AddObject(porthole.Get());
    }

    Kernel::CPtr<CRotate3dDo> turned = new CRotate3dDo;
    turned->Add(Rect(CRect(20000, 0, 26000, 4000)).Get());
    turned->OnChildrenChanged();
    turned->ApplyPreset(8);
    spread->AddObject(turned.Get());

    Kernel::CPtr<CRoughenDo> rough = new CRoughenDo;
    rough->Add(Rect(CRect(30000, 0, 33000, 2000)).Get());
    rough->OnChildrenChanged();
    rough->SetAmplitude(300);
    // Update comes last, once both the child and the amplitude are in place.
    rough->Update();
    spread->AddObject(rough.Get());

    const std::wstring path = VnFromNativePath(folder + "/containers.vnd");
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

// Text and what stands on it: artistic text, text on a curve, and a glued
// connector of each simple router kind between two boxes.
bool SaveTextAndConnectors(const std::string& folder)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(8 * 72000, 4 * 72000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    if (spread == nullptr)
        return false;

    Kernel::CPtr<CArtTextDo> art = new CArtTextDo;
    // The story root is set before the text, here and for the text on the curve below.
    art->SetDocumentRoot(&doc.GetStoryRoot());
    art->SetText(L"Free text\nover two lines");
    spread->AddObject(art.Get());

    Kernel::CPtr<CArtTextDo> onCurveText = new CArtTextDo;
    onCurveText->SetDocumentRoot(&doc.GetStoryRoot());
    onCurveText->SetText(L"along a line");
    Q2DCurve line;
    line.StartCurve(CPoint(0, 100000));
    line.AddLine(CPoint(200000, 150000));
    Kernel::CPtr<CPolyCurveDo> baseline(new CPolyCurveDo(line));
    // The text and its baseline go in only through this object; neither is added to the spread by
    // itself.
    Kernel::CPtr<CCurveTextDo> onCurve(new CCurveTextDo(onCurveText, baseline));
    onCurve->SetDocumentRoot(&doc.GetStoryRoot());
    spread->AddObject(onCurve.Get());

    auto from = Rect(CRect(0, 200000, 50000, 250000));
    auto to = Rect(CRect(150000, 200000, 200000, 260000));
    spread->AddObject(from.Get());
    spread->AddObject(to.Get());
    // All three connectors join the same two boxes, so the records differ by router kind rather
    // than by what they are glued to.
    for (int kind : { CConnectorRouter::KindStraight, CConnectorRouter::KindDogLeg, CConnectorRouter::KindManual }) {
        Kernel::CPtr<CConnectorDo> connector = new CConnectorDo;
        std::unique_ptr<CConnectorRouter> router(CConnectorRouter::Create(kind, connector.Get()));
        // The router gets its document before the connector is given the router.
        router->SetDocument(&doc);
        connector->SetRouter(router.get(), false);
        connector->Connect(0, from.Get(), 0);
        connector->Connect(1, to.Get(), 0);
        spread->AddObject(connector.Get());
        // The ends are brought up to date before rerouting, since the route runs between them;
        // both wait until the connector is glued and on the spread.
        connector->UpdateEndPoints();
        connector->Reroute(false);
    }

    const std::wstring path = VnFromNativePath(folder + "/text-and-connectors.vnd");
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

// A small picture of four coloured quarters.
Kernel::CPtr<QuarnGDI::CLtBitmap> Picture()
{
    std::vector<DWORD> pixels(8 * 6);
    // The colour is red where the left half test and the top half test agree. Pixel 0 is left and
    // top, so red; pixel 4 is right and top, so blue; pixel 28 is column 4, row 3, where both
    // tests fail and so agree, giving red again.
    for (int i = 0; i < 48; ++i)
        pixels[i] = (i % 8 < 4) == (i / 8 < 3) ? 0xFFD03030 : 0xFF3050D0;
    Kernel::CPtr<QuarnGDI::CLtBitmap> bitmap = new QuarnGDI::CLtBitmap;
    bitmap->SetARGB(8, 6, pixels.data(), false);
    return bitmap;
}

// Every QuickShape kind, the picture objects (older, adjustable and a bitmap
// fill) and an OLE object holding a drawing of the program's own.
bool SaveKinds(const std::string& folder)
{
    CVectrineDoc doc;
    CVnDocModel model(QuarnUiGdi::DocModel::TypeDrawing);
    model.SetDocSheetSize(CSize(72000, 36000));
    doc.SetDocModel(model);
    CSpread* spread = doc.GetSpread(0);
    // Shapes are laid out ten to a row on a 3000 grid, 2400 wide, leaving gaps of 600. Kind 36,
    // the last, lands at x 18000, y 9000, above the pictures that start at y 14000.
    for (int kind = 0; kind < 37; ++kind) {
        Kernel::CPtr<CQShapeDo> shape = new CQShapeDo;
        shape->SetKind(kind);
        const int x = (kind % 10) * 3000, y = (kind / 10) * 3000;
        shape->SetBounds(CRect(x, y, x + 2400, y + 2400));
        spread->AddObject(shape.Get());
    }

    // One picture serves two objects: the adjustable picture here and the bitmap fill further
    // down.
    Kernel::CPtr<QuarnGDI::CLtBitmap> picture = Picture();
    Kernel::CPtr<QuarnGDI::BitmapResource> resource = new QuarnGDI::BitmapResource(picture.Get());
    Kernel::CPtr<CNewBitmapDo> adjustable = new CNewBitmapDo(resource.Get());
    adjustable->SetBounds(CRect(0, 14000, 4000, 17000));
    QuarnGDI::CTransparencyAttributes leftOut;
    leftOut.SetTransparentRGB(RGB(255, 255, 255));
    leftOut.SetTransparentIndex(3);
    adjustable->SetTransparencyAttributes(&leftOut);
    CRedEyeParams redEye;
    // Points and rectangles stay inside the 8 by 6 picture; the rectangle's bottom, 6, is its very
    // edge.
    redEye.AddPoint(CPoint(3, 4));
    redEye.AddRect(CRect(1, 1, 5, 6));
    adjustable->SetAdjustments(&redEye);
    spread->AddObject(adjustable.Get());

    // The older picture object over a packed 24-bit DIB.
    std::vector<BYTE> dib(40 + 24 * 6, 0);
    // The header is a 40-byte BITMAPINFOHEADER: its size, width 8, height 6, one plane, 24 bits.
    // Writing only the low bytes is enough, as the fields are little-endian and the rest is zero,
    // which also means no compression. A row takes 8 * 3 = 24 bytes, already a multiple of four,
    // so rows need no padding and the whole is 40 + 144 = 184 bytes.
    dib[0] = 40;
    dib[4] = 8;
    dib[8] = 6;
    dib[12] = 1;
    dib[14] = 24;
    // The cast keeps the low byte, so the values wrap: byte 40 gets 280, stored as 24.
    for (size_t i = 40; i < dib.size(); ++i)
        dib[i] = static_cast<BYTE>(i * 7);
    CDIBitmap older;
    if (older.LoadFromPacked(dib.data(), dib.size())) {
        Kernel::CPtr<CBitmapDo> bitmap = new CBitmapDo;
        bitmap->SetPicture(older, false);
        bitmap->SetBounds(CRect(5000, 14000, 9000, 17000));
        spread->AddObject(bitmap.Get());
    }

    auto* pShared = new CSharedBitmap(L"seed picture", picture.Get());
    // The count taken by hand covers the object until the smart pointer has its own, and is
    // dropped just after.
    pShared->AddRef();
    Kernel::CPtr<CSharedBitmap> shared(pShared);
    pShared->Release();
    Kernel::CPtr<CPolyCurveDo> filled = Rect(CRect(10000, 14000, 14000, 17000));
    CFillSharedBitmap fill(shared.Get());
    // The fill's controls use the same rectangle as the object, so the picture matches its bounds.
    fill.SetDefaultControls(CRect(10000, 14000, 14000, 17000));
    filled->SetFill(fill, false, false);
    spread->AddObject(filled.Get());

    // A drawing of the program's own, handed over as an object.
    CVectrineDoc server;
    server.SetDocModel(model);
    server.GetSpread(0)->AddObject(Rect(CRect(0, 0, 36000, 36000)).Get());
    auto* pSource = new COleDataSource;
    server.GetEmbeddedItem()->GetClipboardData(pSource);
    COleDataObject data;
    // FALSE leaves the interface's reference alone: the data object does not own it, so the source
    // must outlive the data object.
    data.Attach(static_cast<IDataObject*>(pSource->GetInterface(&IID_IDataObject)), FALSE);
    auto* pItem = new CVectrineCntrItem(&doc);
    const bool made = pItem->CreateFromData(&data) != FALSE;
    // Both are let go before the result is tested, so the failure path frees them too. The data
    // object goes first, then the source's initial reference.
    data.Release();
    pSource->InternalRelease();
    if (!made) {
        // The item was attached to the document when constructed, so it has to be deleted through
        // its own call rather than left behind.
        pItem->Delete(TRUE);
        return false;
    }
    Kernel::CPtr<COleDo> ole = new COleDo;
    ole->SetItem(pItem);
    ole->SetBounds(CRect(15000, 14000, 23000, 18000));
    spread->AddObject(ole.Get());

    const std::wstring path = VnFromNativePath(folder + "/kinds.vnd");
    return doc.OnSaveDocument(path.c_str()) != FALSE;
}

} // namespace

// A block of the document's stream format holding 16 MiB of zeros: a
// header that claims far more than a block may hold, over packed bytes that
// really do expand to it.
std::vector<BYTE> ZeroBomb()
{
    const std::vector<BYTE> zeros(16 << 20);
    // This variable works both ways: it goes into compress2 as the room available, the worst case
    // for this input, and comes back as the length really used. The block is cut to that length
    // afterwards.
    uLongf packed = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<BYTE> block(32 + packed);
    if (compress2(block.data() + 32, &packed, zeros.data(), static_cast<uLong>(zeros.size()), 9) != Z_OK)
        return {};
    block.resize(32 + packed);
    // Writes the low bytes of a value, lowest first: 0x8000 in two bytes becomes 00 80. The fields
    // fill the 32 header bytes without a gap: 2 + 2 + 16 + 4 + 4 + 2 + 2.
    const auto put = [&](size_t at, UINT value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            block[at + i] = static_cast<BYTE>(value >> (8 * i));
    };
    put(0, 32, 2);
    put(2, 0x8000, 2);
    // Sixteen bytes are the 15 letters and the terminating zero, taking offsets 4 to 19, so the
    // next field starts at 20.
    std::memcpy(block.data() + 4, "CompressionFile", 16);
    put(20, static_cast<UINT>(packed), 4);
    // The expanded size is 16 << 20, or 16777216, stored as 00 00 00 01.
    put(24, static_cast<UINT>(zeros.size()), 4);
    put(28, 2, 2);
    put(30, 11, 2);
    return block;
}

// A saved drawing whose header stream, or first spread, is such a bomb.
bool SaveBomb(const std::string& folder, const char* name, bool header)
{
    // Starting from a properly saved file means the rest of the document stays readable and the
    // load can get as far as the replaced stream.
    if (!Save(folder, name, 1, false))
        return false;
    const std::vector<BYTE> bomb = ZeroBomb();
    const std::wstring path = VnFromNativePath(folder + "/" + name);
    IStorage* root = nullptr;
    // The empty check comes first, so a failed compression returns before any storage is open. The
    // storage is transacted: nothing reaches the file until the root is committed.
    if (bomb.empty() || FAILED(StgOpenStorage(path.c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &root)))
        return false;
    // For the header, parent is just another name for root and carries no reference of its own.
    // For a spread it becomes the inner storage, which needs its own release.
    IStorage* parent = root;
    if (!header && FAILED(root->OpenStorage(L"Spreads", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &parent))) {
        root->Release();
        return false;
    }
    IStream* stream = nullptr;
    // STGM_CREATE replaces the stream of that name which the save left there.
    bool ok = SUCCEEDED(parent->CreateStream(header ? L"DocInfo" : L"Spread 0", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream));
    if (ok) {
        ULONG written = 0;
        ok = SUCCEEDED(stream->Write(bomb.data(), static_cast<ULONG>(bomb.size()), &written)) && written == bomb.size();
        stream->Release();
    }
    // The inner storage is committed before the root, so its change is part of what the root
    // commits. The comparison also keeps the root from being released twice.
    if (parent != root) {
        ok = ok && SUCCEEDED(parent->Commit(STGC_DEFAULT));
        parent->Release();
    }
    // After an earlier failure the commit is skipped, and releasing the root discards the changes,
    // leaving the file as Save wrote it.
    ok = ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
    root->Release();
    return ok;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    SetUpDocuments();
    const std::string folder = argv[1];
    // The chain stops at the first function that fails, so files after it are not written and the
    // exit code is 1.
    const bool ok = Save(folder, "one-page.vnd", 1, false) && Save(folder, "facing.vnd", 3, true) &&
                    SaveContainers(folder) && SaveTextAndConnectors(folder) && SaveKinds(folder) &&
                    SaveBomb(folder, "bomb-header.vnd", true) && SaveBomb(folder, "bomb-spread.vnd", false)
                    && OlderRecords::SaveOlderRecords(VnFromNativePath(folder + "/older-records.vnd"));
    // The adjusted picture's worker ends here, not after the program's thread
    // records are gone.
    while (AdjustImageThreadManager::Instance().GetThreadCount() > 0)
        AdjustImageThreadManager::Instance().StopFirst();
    return ok ? 0 : 1;
}
