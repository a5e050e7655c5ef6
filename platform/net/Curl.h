#pragma once
// What the HTTP and SMTP clients share of libcurl: its one global start and
// the deleters of its handles.
#include <curl/curl.h>

#include <mutex>

namespace net {

inline void IniciaCurl()
{
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TLiberaCurl
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};

struct TLiberaLista
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace net
