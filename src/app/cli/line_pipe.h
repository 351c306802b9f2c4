#pragma once
// Lines made on a second thread and handed on, in order, on the calling one: the
// making (the day files read again, the rows cut and laid out) runs beside the
// writing (the output's conversion and writes), which otherwise waited for it.
#include <functional>
#include <string_view>

using Line_Sink = std::function<void(std::string_view)>;

// Runs make(sink) on a thread of its own and hands every line it gives the sink to
// `line` on this thread, in the order made. The lines travel in blocks of 256 KiB, and
// at most two blocks wait: the memory stays small whatever the period, and the making
// is never more than about a megabyte of lines ahead of the writing (a day file that
// changes meanwhile is still found when the reading reaches it). A std::bad_alloc of
// the maker is thrown here after the blocks made before it are handed on; one of
// `line` stops the maker first. Without a thread to be had, make
// runs here with `line` as its sink. Returns when make has returned and every line
// has been handed on.
void Piped_Lines(const std::function<void(const Line_Sink&)>& make, const Line_Sink& line);
