#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "platform/net/HttpTransport.h"

namespace {

using platform::HttpTransport;

std::unique_ptr<HttpTransport> Transport() {
  std::string error;
  auto http = HttpTransport::Create(error);
  EXPECT_TRUE(http) << error;
  return http;
}

TEST(HttpTransport, ChecksAddressesAndShowsOnlySchemeHostAndPort) {
  const auto http = Transport();
  ASSERT_TRUE(http);
  struct Case {
    const char* url;
    bool ok;
    const char* shown;
  };
  for (const Case& c : {Case{"http://127.0.0.1:8123/collect?key=secret", true, "http://127.0.0.1:8123"},
                        Case{"https://user:pass@example.com/path", true, "https://example.com"},
                        Case{"ftp://example.com/x", false, ""}, Case{"not a url at all", false, ""},
                        Case{"", false, ""}}) {
    const platform::HttpAddress a = http->Check(c.url);
    EXPECT_EQ(a.ok, c.ok) << c.url;
    EXPECT_EQ(a.shown, c.shown) << c.url;
    EXPECT_EQ(a.error.empty(), c.ok) << c.url << ": " << a.error;
  }
  EXPECT_EQ(http->WithQueryParameter("http://h/p?a=1", "query=INSERT INTO t"), "http://h/p?a=1&query=INSERT+INTO+t");
  EXPECT_EQ(http->WithQueryParameter("::", "query=x"), "");
}

// Nobody listens: the POST ends without an answer and says why; the transport then takes another.
TEST(HttpTransport, APostThatGetsNoAnswerEndsWithTheReason) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);

  const auto http = Transport();
  ASSERT_TRUE(http);
  platform::HttpPost post;
  post.url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/collect";
  post.body = "{}";
  post.timeoutSeconds = 5;
  for (int round = 0; round < 2; ++round) {
    std::string error;
    ASSERT_TRUE(http->Start(post, error)) << error;
    std::optional<platform::HttpOutcome> outcome;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(outcome = http->Poll()) && std::chrono::steady_clock::now() < end) ASSERT_TRUE(http->Wait(50));
    ASSERT_TRUE(outcome) << "no outcome";
    EXPECT_FALSE(outcome->answered);
    EXPECT_NE(outcome->error.find("onnect"), std::string::npos) << outcome->error;
    EXPECT_FALSE(http->Poll()) << "an outcome is handed out once";
  }
}

}  // namespace
