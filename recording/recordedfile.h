#pragma once

#include <QString>

// What a recording's file holds, as a player sees it.
struct RecordedFile
{
    // It opens and has at least one video frame.
    bool plays = false;
    // Length of its longest stream.
    double seconds = 0;

    // Reads the file's index and its first video packet; a missing, empty or broken file does
    // not play.
    static RecordedFile probe(const QString& path);
};
