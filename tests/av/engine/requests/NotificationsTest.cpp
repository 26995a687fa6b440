#include "engine/requests/Notifications.h"

#include <gtest/gtest.h>

using namespace QuarnAV;

TEST(Notifications, CopiesCarryEveryField)
{
    FILEPOSTERNOTIFY empty;
    EXPECT_EQ(empty.m_position.Ticks(), 0);
    EXPECT_TRUE(empty.m_file.IsEmpty());

    FILEPOSTERNOTIFY note;
    note.m_flag = true;
    note.m_value1 = 7;
    note.m_value2 = 0xFFFFFFFFu;
    note.m_position = CTPos(123456789012LL);
    note.m_value3 = -5;
    note.m_file = L"C:\\clips\\a.avi";
    FILEPOSTERNOTIFY copy(note);
    FILEPOSTERNOTIFY assigned;
    assigned = note;
    for (const FILEPOSTERNOTIFY* n : { &copy, &assigned }) {
        EXPECT_TRUE(n->m_flag);
        EXPECT_EQ(n->m_value1, 7u);
        EXPECT_EQ(n->m_value2, 0xFFFFFFFFu);
        EXPECT_EQ(n->m_position.Ticks(), 123456789012LL);
        EXPECT_EQ(n->m_value3, -5);
        EXPECT_EQ(n->m_file, note.m_file);
    }

    WAVEFORMNOTIFY wave { { 1, 2, 3, 4, 5, 6 } };
    WAVEFORMNOTIFY waveCopy;
    waveCopy = wave;
    EXPECT_EQ(waveCopy.m_values[5], 6);
}
