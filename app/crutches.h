#pragma once

// Start-up workarounds for other platforms' quirks; none is needed on Linux.
class Crutches
{
public:
    static void patchFfdshowWhitelist();
};
