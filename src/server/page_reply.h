// The answer for a file of the page's folder, as a web server gives it: the
// compressed copy the build left beside it when the client takes that coding,
// validators (ETag, Last-Modified) that let a reload be answered 304 Not
// Modified, and no-cache, so that every use asks whether its copy still holds.
#pragma once

#include <string_view>

#include "server/score_service.h"
#include "server/web_folder.h"

namespace nuv::server {

Reply PageReply(const WebFolder& web, const Request& request, std::string_view path);

}  // namespace nuv::server
