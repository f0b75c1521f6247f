#pragma once

// Marks the program's application object; it has no members. CorvantaApplication's
// qt_metacast answers to this name.
class LumoraHDApplicationTraits
{
};
