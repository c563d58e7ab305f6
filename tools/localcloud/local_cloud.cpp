#include "local_cloud.h"

void LocalCloud::reset()
{
    documents.clear();
    accounts.clear_local();
    codes.clear();
    requests.clear();
    script.clear();
}
