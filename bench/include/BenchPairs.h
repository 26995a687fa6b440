#pragma once
// A benchmark that stands beside an anchor (another program or library doing the
// same work in the same run) says so in its label, and scripts/bench joins the
// two into one row of its table: work, ours, anchor, ratio.
//
//   vn::bench::Ours(state, "redraw 10,000 blobs, repeat");
//   vn::bench::Anchor(state, "redraw 10,000 blobs, repeat", "QPainter");
//
// The work text must be the same on both sides. The time compared is the
// benchmark's real time per iteration (its manual time where it sets one).
// A work with several anchors gets a row for each.
#include <benchmark/benchmark.h>

#include <string>

namespace vn::bench {

inline void Ours(benchmark::State& state, const std::string& work)
{
    state.SetLabel("ours|" + work);
}

inline void Anchor(benchmark::State& state, const std::string& work, const std::string& peer)
{
    state.SetLabel("anchor|" + work + "|" + peer);
}

} // namespace vn::bench
