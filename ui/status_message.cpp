/*
 * Holds one process-wide sink, created empty on first use; ShowStatusMessage drops the text while
 * it is empty.
 */
#include "ui/status_message.h"

#include <utility>

namespace {

StatusMessageSink& Sink()
{
    static StatusMessageSink sink;
    return sink;
}

}  // namespace

void ShowStatusMessage(const QString& text)
{
    if (Sink())
        Sink()(text);
}

StatusMessageSink SetStatusMessageSink(StatusMessageSink sink)
{
    return std::exchange(Sink(), std::move(sink));
}
