#include <gtest/gtest.h>

#include "plugin/RestoreFence.h"

using quenmara::RestoreFence;

// When a roll took its ticket, measured against one restore, and whether its writes
// land while the restore runs (on the restoring thread, as from inside a roll's own
// write) and after it. Only a ticket taken after the restore may write.
TEST (RestoreFence, OnlyATicketTakenAfterARestoreMayWrite)
{
    enum class Taken
    {
        before,
        during,
        after
    };
    struct Case
    {
        const char* name;
        Taken taken;
        bool landsAfter;
    };
    const Case cases[] {
        { "ticket taken before the restore", Taken::before, false },
        { "ticket taken while the restore runs", Taken::during, false },
        { "ticket taken after the restore", Taken::after, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RestoreFence fence;
        int writes = 0;
        const auto write = [&] { ++writes; };

        auto ticket = fence.takeTicket();
        {
            const RestoreFence::Restore restore (fence);
            if (c.taken == Taken::during)
                ticket = fence.takeTicket();
            if (c.taken != Taken::after)
                EXPECT_FALSE (fence.writeUnlessRestored (ticket, write));
        }
        if (c.taken == Taken::after)
            ticket = fence.takeTicket();

        EXPECT_EQ (fence.writeUnlessRestored (ticket, write), c.landsAfter);
        EXPECT_EQ (writes, c.landsAfter ? 1 : 0);
    }
}
