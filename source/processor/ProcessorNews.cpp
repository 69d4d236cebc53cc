// The processor's news step at construction: the store gets its cache file, tag and
// endpoint from the settings, and the download starts.

#include "processor/PluginProcessor.h"
#include "news/NewsfeedDefaults.h"

void QuorvitAudioProcessor::startNewsfeed()
{
    // "Disable Newsfeed" takes effect from the next start: no thread, no request, and
    // the editor shows no bell.
    newsfeedEnabled = ! settings->newsfeedDisabled;
    if (! newsfeedEnabled)
        return;

    newsfeed.setCacheFile (settings->settingsPath + Zem_NewsfeedProcessor::cacheFileName);
    newsfeed.setNewsTag (tessaline::news::newsTag);
    newsfeed.setEndpoint ({ settings->newsfeedAddress, settings->newsfeedPath, settings->newsfeedCredentials });
    newsfeed.start();
}
