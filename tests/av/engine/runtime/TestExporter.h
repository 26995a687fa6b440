// An exporter that writes into memory: every item it is given, in order, with
// the sound's sample count, so that tests and benchmarks can check what an
// export received.
#pragma once

#include "engine/frames/AudioFrame.h"
#include "engine/frames/VideoFrame.h"
#include "export/CreateExporter.h"
#include "export/Exporter.h"
#include "export/options/GraphOptionIds.h"

#include <Kernel/Ptr.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace ExportTest {

class MemoryExporter : public QuarnAV::CExporter
{
public:
    struct Item
    {
        Kernel::CPtr<QuarnAV::CMediaFrame> frame;
        QuarnAV::CTRange range;
    };

    static QuarnAV::CExporter* Make() { return new MemoryExporter; }
    // The type the tests export to; the memory exporter stands in for its writer.
    static constexpr auto kType = QuarnAV::CExportOptions::FileType_Avi;
    // Stands in for the file type's own exporter until uninstalled.
    static void Install()
    {
        const QuarnAV::ExporterMaker previous = QuarnAV::RegisterExporter(kType, &MemoryExporter::Make);
        if (previous != &MemoryExporter::Make)
            Replaced() = previous;
    }
    static void Uninstall() { QuarnAV::RegisterExporter(kType, Replaced()); }
    static QuarnAV::ExporterMaker& Replaced()
    {
        static QuarnAV::ExporterMaker maker = nullptr;
        return maker;
    }

    std::vector<Item> Video()
    {
        std::lock_guard lock(m_lock);
        return m_video;
    }
    std::vector<Item> Audio()
    {
        std::lock_guard lock(m_lock);
        return m_audio;
    }
    int Begins() const { return m_begins.load(); }
    int Ends() const { return m_ends.load(); }
    // Keeps no frames, for long runs that only count.
    void KeepFrames(bool keep) { m_keep = keep; }
    LONGLONG VideoCount() const { return m_videoCount.load(); }
    LONGLONG SampleCount() const { return m_samples.load(); }

protected:
    bool WriteVideo(QuarnAV::CVideoFrame* frame, const QuarnAV::CTRange& range) override
    {
        ++m_videoCount;
        if (m_keep) {
            std::lock_guard lock(m_lock);
            m_video.push_back({ frame, range });
        }
        return true;
    }
    bool WriteAudio(QuarnAV::CAudioFrame* frame, const QuarnAV::CTRange& range) override
    {
        const auto valid = frame->GetValidRange();
        m_samples += valid.GetRight() - valid.GetLeft();
        if (m_keep) {
            std::lock_guard lock(m_lock);
            m_audio.push_back({ frame, range });
        }
        return true;
    }
    bool BeginExport() override
    {
        ++m_begins;
        return true;
    }
    long EndExport(long result) override
    {
        ++m_ends;
        return result;
    }

private:
    std::mutex m_lock;
    std::vector<Item> m_video;
    std::vector<Item> m_audio;
    std::atomic<int> m_begins { 0 };
    std::atomic<int> m_ends { 0 };
    std::atomic<bool> m_keep { true };
    std::atomic<LONGLONG> m_videoCount { 0 };
    std::atomic<LONGLONG> m_samples { 0 };
};

} // namespace ExportTest
