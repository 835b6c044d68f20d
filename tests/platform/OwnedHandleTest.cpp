// The owner closes its descriptor exactly once: when it goes, when it takes another, or when
// a moved-in one replaces it; never one it gave up or handed on.
#include "platform/OwnedHandle.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ostrevan::platform {
namespace {

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

std::array<int, 2> Pipe() {
    std::array<int, 2> ends{-1, -1};
    EXPECT_EQ(::pipe(ends.data()), 0);
    return ends;
}

TEST(OwnedHandle, ClosesWhatItOwnsAndNothingElse) {
    const auto [a, b] = Pipe();
    {
        OwnedHandle first(a);
        OwnedHandle second(b);
        EXPECT_TRUE(first.Valid());
        OwnedHandle moved(std::move(first));
        EXPECT_FALSE(first.Valid()); // what a move leaves behind
        EXPECT_EQ(moved.Get(), a);
        moved = std::move(second); // closes a, takes b
        EXPECT_FALSE(IsOpen(a));
        EXPECT_TRUE(IsOpen(b));
    }
    EXPECT_FALSE(IsOpen(b)) << "closed when its owner went";
}

TEST(OwnedHandle, ReleaseGivesUpAndResetCloses) {
    const auto [a, b] = Pipe();
    {
        OwnedHandle kept(a);
        EXPECT_EQ(kept.Release(), a);
        EXPECT_FALSE(kept.Valid());
        kept.Reset(b);
        EXPECT_EQ(kept.Get(), b);
        kept.Reset();
        EXPECT_FALSE(IsOpen(b));
        EXPECT_FALSE(kept.Valid());
    }
    EXPECT_TRUE(IsOpen(a)) << "released, so not closed";
    ::close(a);
}

} // namespace
} // namespace ostrevan::platform
