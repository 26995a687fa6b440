// The library's interfaces and classes, for headers that only pass them around.
#pragma once

struct IUnknown;
struct IClassFactory;
struct IMalloc;
struct ISequentialStream;
struct IStream;
struct IStorage;
struct ILockBytes;
struct IEnumSTATSTG;
struct IPersist;
struct IPersistStream;
struct IPersistStorage;
struct IPersistFile;
struct IDataObject;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IDispatch;
struct tagSTATSTG;
struct tagFORMATETC;
struct tagSTGMEDIUM;
struct tagVARIANT;

class COleStreamFile;
class COleDataSource;
class COleDataObject;
