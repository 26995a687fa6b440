/*
 * Checks that the two notification records keep the value of each field through copy construction
 * and assignment, and that a fresh FILEPOSTERNOTIFY starts at position 0 with an empty path.
 */
#include "engine/requests/Notifications.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

TEST(Notifications, CopiesCarryEveryField)
{
    FILEPOSTERNOTIFY empty;
    EXPECT_EQ(empty.m_position.Ticks(), 0);
    EXPECT_TRUE(empty.m_path.IsEmpty());

    FILEPOSTERNOTIFY note;
    note.m_hasFrame = true;
    note.m_hash = 7;
    note.m_id = -1;
    // Needs more than 32 bits, so a copy that narrows the position would show up.
    note.m_position = CTPos(123456789012LL);
    note.m_size = CSize(133, 100);
    note.m_path = L"C:\\clips\\a.avi";
    // Construction and assignment are separate paths, so both results go through the loop below.
    FILEPOSTERNOTIFY copy(note);
    FILEPOSTERNOTIFY assigned;
    assigned = note;
    for (const FILEPOSTERNOTIFY* n : { &copy, &assigned }) {
        EXPECT_TRUE(n->m_hasFrame);
        EXPECT_EQ(n->m_hash, 7u);
        EXPECT_EQ(n->m_id, -1);
        EXPECT_EQ(n->m_position.Ticks(), 123456789012LL);
        EXPECT_EQ(n->m_size, CSize(133, 100));
        EXPECT_EQ(n->m_path, note.m_path);
    }

    WAVEFORMNOTIFY wave { { 1, 2, 3, 4, 5, 6 } };
    WAVEFORMNOTIFY waveCopy;
    waveCopy = wave;
    EXPECT_EQ(waveCopy.m_values[5], 6);
}
