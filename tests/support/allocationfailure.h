#pragma once

// For a test program whose input claims more memory than there is: under the sanitizers such an
// allocation fails as it does without them, so that Qt throws, instead of ending the program.
// Include it in one source file of the program only.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
