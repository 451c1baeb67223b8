#pragma once

class HttpRequest;
class HttpResponse;

// How a service family answers a browser's cross-origin checks.
enum class CrossOriginStyle {
    // Every Access-Control header "*" (the "/kovra" family).
    Open,
    // The request's "Origin" (or "*" without one) and its
    // "Access-Control-Request-Headers" handed back (the "/kovra/v2" family).
    EchoRequest,
};

// Sets the cross-origin headers a service puts on every answer before it
// dispatches the request. A later setJson sets "Access-Control-Allow-Origin"
// to "*" again.
void setCrossOriginHeaders(HttpRequest* request, HttpResponse* response, CrossOriginStyle style);
