#pragma once

#include "library/ServerData.h"
#include "platform/Web.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ks {

// Blocking requests to the catalogue server. It keeps no state: every call
// is given the Web to use (the app's is engine().web()).
class ServerAPI {
public:
    using TextCallback = std::function<void(const std::string& text)>;

    // The catalogue's address under the catalogue base URL (no trailing "/").
    static std::string ServerDataUrl(std::string_view baseUrl);

    // A GET that returns once it has finished, successfully or not.
    static WebResponse sendRequest(Web& web, const std::string& url);
    // The body of the finished request as text, whatever its status.
    static std::string getString(Web& web, const std::string& url);
    // The catalogue (never the test catalogue); a text that is no catalogue
    // throws CatalogueError.
    static ServerData getData(Web& web, std::string_view baseUrl);
    // Writes getString(url) at the path, replacing a file there.
    static void downloadMusic(Web& web, const std::string& url, const std::string& path);
    // Fetches on a worker thread of its own and hands the text to the
    // callback there, not on the frame loop's thread; returns at once. The
    // worker shares the Web, so it may outlive the caller. Without a callback
    // there is nothing to fetch for.
    static void getStringAsync(std::shared_ptr<Web> web, std::string url, TextCallback callback);
};

} // namespace ks
