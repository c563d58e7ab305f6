/*
 * Clears every shared store and sets the clock offset to zero.
 */
#include "local_cloud.h"

#include "clock_text.h"

void LocalCloud::reset()
{
    documents.clear();
    accounts.clear_local();
    codes.clear();
    requests.clear();
    script.clear();
    set_clock_offset_ms(0);
}
