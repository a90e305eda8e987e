/*
 * Lists, uploads, downloads and deletes the documents of ports. A document is kept in two places
 * under one id, its description in the documents list and its bytes in documentContent, and
 * uploading and deleting change both. Reading goes through the state's visibility check, while
 * uploading asks for team membership and deleting for further rights. After an upload or a
 * deletion has set its answer, an event tells clients that the port changed.
 */
#include "standin/ports_demo.h"
#include "standin/routes.h"
#include "standin/standin_server.h"

#include <httplib.h>

#include <algorithm>

namespace velmora::standin {

namespace {

// Goes by the last extension in any case: "report.v2.PDF" is "pdf". A name without a dot has an
// empty extension and ends as "other".
std::string kindOf(const std::string &name)
{
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "pdf")
        return "pdf";
    if (ext == "xls" || ext == "xlsx" || ext == "csv" || ext == "ods")
        return "sheet";
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "gif" || ext == "webp")
        return "image";
    return "other";
}

// Sheets share the general binary type with "other".
std::string contentTypeOf(const std::string &kind)
{
    if (kind == "pdf")
        return "application/pdf";
    if (kind == "image")
        return "image/png";
    return "application/octet-stream";
}

// Throws a plain 404 when the visibility check gives null, so the answer does not say whether the
// document exists.
Json &visibleDocument(Call &call, long long id)
{
    if (Json *doc = call.state.visible(call.state.document(id), call.userId))
        return *doc;
    throw HttpError{404, {{"detail", "Not found."}}};
}

} // namespace

void addDocumentRoutes(StandinServer &server)
{
    // Every change of a port's documents is announced as a change of the port.
    const auto changed = [&server](const Json &portId, long long documentId, const char *action) {
        // "id" is the document here, although the type is "port"; the port itself is in "port".
        server.pushEvent({{"type", "port"}, {"id", documentId}, {"port", portId}, {"action", action}});
    };

    server.route("GET", "/ports/documents/", Access::signedIn, [](Call &call) {
        const std::string port = call.query("port");
        std::vector<Json> found;
        // Uploads are appended, so walking backwards lists the newest first.
        for (auto it = call.state.documents.rbegin(); it != call.state.documents.rend(); ++it) {
            if (!call.state.visible(&*it, call.userId))
                continue;
            // Compared as text: "07" does not match port 7, and a value that is no number gives an
            // empty page instead of an error.
            if (!port.empty() && std::to_string((*it)["port"].get<long long>()) != port)
                continue;
            found.push_back(*it);
        }
        call.page(found);
    });

    // Multipart: the file part "file" and the text field "port".
    server.route("POST", "/ports/documents/", Access::signedIn, [changed](Call &call) {
        const auto &req = call.request;
        if (!req.is_multipart_form_data())
            throw HttpError{415, {{"detail", "Unsupported media type \"" + req.get_header_value("Content-Type") + "\" in request."}}};
        Json errors = Json::object();
        // A plain text field called "file" has no file name and counts as missing.
        if (!req.has_file("file") || req.get_file_value("file").filename.empty())
            errors["file"] = {"No file was submitted."};
        Json *port = nullptr;
        if (!req.has_file("port")) {
            errors["port"] = {"This field is required."};
        } else {
            const std::string text = req.get_file_value("port").content;
            // stoll throws for text that is no number or is too large. The port then stays null
            // and gets the same error as one whose team the user is not in.
            try {
                port = call.state.port(std::stoll(text));
            } catch (const std::exception &) {
            }
            if (!port || !call.state.inTeam(*port, call.userId))
                errors["port"] = {"Invalid pk \"" + text + "\" - object does not exist."};
        }
        if (!errors.empty())
            throw HttpError{400, errors};
        const auto file = req.get_file_value("file");
        // Exactly 26,214,400 bytes still pass; one more is refused before anything is stored.
        if (file.content.size() > 25 * 1024 * 1024)
            throw HttpError{413, {{"detail", "The file is larger than 25 MB."}}};

        const long long id = call.state.newId();
        const std::string kind = kindOf(file.filename);
        call.state.documentContent[id] = file.content;
        Json doc = {{"id", id},
                    {"port", (*port)["id"]},
                    {"name", file.filename},
                    {"key", call.state.newKey()},
                    {"kind", kind},
                    {"url", "/ports/documents/" + std::to_string(id) + "/download/"},
                    {"size", file.content.size()},
                    {"created_at", isoTime()},
                    {"user", call.state.person(call.userId)}};
        call.state.documents.push_back(doc);
        call.json(201, doc);
        changed(doc["port"], id, "document_added");
    });

    server.route("GET", R"(/ports/documents/(\d+)/download/)", Access::signedIn, [](Call &call) {
        const Json &doc = visibleDocument(call, call.matchId(1));
        const long long id = doc["id"].get<long long>();
        // Only "1" shows the file in place; other values, or none, download it.
        const std::string disposition = call.query("inline") == "1" ? "inline" : "attachment";
        call.response.set_header("Content-Disposition", disposition + "; filename=\"" + doc["name"].get<std::string>() + "\"");
        call.bytes(200, call.state.documentContent[id], contentTypeOf(doc["kind"].get<std::string>()));
    });

    server.route("DELETE", R"(/ports/documents/(\d+)/)", Access::signedIn, [changed](Call &call) {
        const Json &doc = visibleDocument(call, call.matchId(1));
        const long long id = doc["id"].get<long long>();
        // Copied, like the id, because the event is sent after the document has been erased.
        const Json portId = doc["port"];
        // Managers and the uploader may delete; on a closed port only the owner.
        const Json &port = *call.state.port(portId.get<long long>());
        const bool owner = port["owner"]["id"] == call.userId;
        // A document whose user is not an object has no uploader, so this right falls away.
        const bool uploader = doc["user"].is_object() && doc["user"]["id"] == call.userId;
        const bool allowed = port["status"] == "done" ? owner : (manages(port, call.userId) || uploader);
        if (!allowed)
            throw HttpError{403, {{"detail", "You do not have permission to perform this action."}}};
        std::erase_if(call.state.documents, [id](const Json &d) { return d["id"] == id; });
        call.state.documentContent.erase(id);
        call.noContent();
        changed(portId, id, "document_deleted");
    });
}

} // namespace velmora::standin
