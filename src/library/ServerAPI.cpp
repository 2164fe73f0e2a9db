/*
 * Builds the catalogue's address and sends GET requests through the Web it is given; the text of a
 * response is then returned, parsed or written to a file. The blocking calls hold up their caller
 * until the request ends, while the asynchronous one waits on a detached thread.
 */
#include "library/ServerAPI.h"

#include "library/ServerDataParser.h"
#include "platform/Files.h"

#include <exception>
#include <thread>
#include <utility>

namespace ks {

std::string ServerAPI::ServerDataUrl(std::string_view baseUrl) {
    return std::string(baseUrl) + "/packages.json";
}

WebResponse ServerAPI::sendRequest(Web& web, const std::string& url) {
    return web.getBlocking(url);
}

std::string ServerAPI::getString(Web& web, const std::string& url) {
    return sendRequest(web, url).text();
}

ServerData ServerAPI::getData(Web& web, std::string_view baseUrl) {
    return ServerDataParser::parse(getString(web, ServerDataUrl(baseUrl)));
}

void ServerAPI::downloadMusic(Web& web, const std::string& url, const std::string& path) {
    Files::writeText(path, getString(web, url));
}

void ServerAPI::getStringAsync(std::shared_ptr<Web> web, std::string url, TextCallback callback) {
    if (!callback) {
        return;
    }
    // The thread owns its url, callback and share of the Web, so it needs nothing of the caller's.
    std::thread([web = std::move(web), url = std::move(url), callback = std::move(callback)] {
        // A failure ends only this task. The log belongs to the frame loop's
        // thread, so it is not written from here.
        try {
            callback(getString(*web, url));
        } catch (const std::exception&) {
        }
    }).detach();
}

} // namespace ks
