#pragma once

class HttpRequest;
class HttpResponse;

// The cross-origin headers of the "/kovra/v2" family: the request's Origin
// (or "*") in Access-Control-Allow-Origin, its Access-Control-Request-Headers
// in Access-Control-Allow-Headers and -Expose-Headers (empty when absent),
// and "*" in Access-Control-Allow-Methods and Access-Control-Request-Headers.
// setJson() later puts "*" back into Access-Control-Allow-Origin, so only a
// pre-flight answer keeps the echoed origin.
void setCrossOriginHeaders(HttpRequest* request, HttpResponse* response);
