/*
 * Keeps one process-wide table from file type to maker function and builds exporters from it. A
 * mutex guards the table for registration and lookup, but the maker runs after the lock is
 * released, so it may itself register exporters without deadlocking.
 */
#include "export/CreateExporter.h"

#include "export/Exporter.h"

#include <map>
#include <mutex>

namespace QuarnAV {

namespace {

std::mutex& MakersLock()
{
    static std::mutex lock;
    return lock;
}

std::map<LONG, ExporterMaker>& Makers()
{
    // Built on first use, so a registration made from another file's static initialiser still
    // finds a ready table.
    static std::map<LONG, ExporterMaker> makers;
    return makers;
}

} // namespace

ExporterMaker RegisterExporter(CExportOptions::FileType type, ExporterMaker maker)
{
    std::lock_guard lock(MakersLock());
    auto it = Makers().find(type);
    const ExporterMaker previous = it != Makers().end() ? it->second : nullptr;
    if (maker)
        Makers()[type] = maker;
    else
        Makers().erase(type);
    return previous;
}

bool CreateExporter(CExportOptions* options, CExportObserver* observer, CExporter*& exporter)
{
    exporter = nullptr;
    if (!options)
        return false;
    ExporterMaker maker = nullptr;
    {
        std::lock_guard lock(MakersLock());
        auto it = Makers().find(options->GetFileType());
        if (it != Makers().end())
            maker = it->second;
    }
    if (!maker)
        return false;
    exporter = maker();
    if (!exporter)
        return false;
    exporter->SetObserver(observer);
    return true;
}

} // namespace QuarnAV
