#pragma once
#include <boost/describe.hpp>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// The mail account that sends to the developers, and where it sends. None of it is built in:
/// the shipped asset leaves every address empty. A file of the same name in the persistent data
/// folder, when there is one, is read over the asset, so that a tester's machine is set up
/// without touching the build. The app password is never a setting here (see SmtpPassword).
class EmailSettings : public platform::SettingsScriptable<EmailSettings> {
 public:
  static constexpr const char* kSettingsName = "EmailSettings";
  /// The developers' address (EmailToDevs.EmailReceiver).
  std::string receiver;
  /// The sending account's address, also its SMTP user name.
  std::string senderAddress;
  /// The mail provider's SMTP submission server.
  std::string smtpHost;
  int smtpPort = 587;
  /// The whole exchange gives up after this long.
  float timeoutSeconds = 30;
  /// A PEM file of the authorities that may sign the server's certificate; empty: the system's.
  std::string caFile;

  /// Refuses a port outside 1..65535 and a timeout that is not positive.
  bool Validate(std::string& error) const;
  /// The asset with the data folder's file read over it (read again at every call).
  [[nodiscard]] static EmailSettings Effective();
  [[nodiscard]] static std::filesystem::path localPath();

  BOOST_DESCRIBE_CLASS(EmailSettings, (), (receiver, senderAddress, smtpHost, smtpPort, timeoutSeconds, caFile), (), ())
};

/// A secret text that wipes its bytes when it goes and never prints itself.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string value) : value_(std::move(value)) {}
  SecretString(const SecretString& other) : value_(other.value_) {}
  SecretString& operator=(const SecretString& other);
  SecretString(SecretString&& other) noexcept;
  SecretString& operator=(SecretString&& other) noexcept;
  ~SecretString() { Wipe(); }

  [[nodiscard]] const std::string& reveal() const { return value_; }
  [[nodiscard]] bool empty() const { return value_.empty(); }
  void Wipe();

 private:
  std::string value_;
};

/// Moves the variable's value into `into` and out of the environment, wiping the bytes the
/// environment kept; nothing changes when the variable is not set.
void TakeSecretFromEnvironment(const char* variable, SecretString& into);
/// The first line of `file`, used only when it is a regular file of the current user that neither
/// group nor others may read or write; none when it is missing (`problem` empty) or refused
/// (`problem` says why, naming the file and `what` it holds).
[[nodiscard]] std::optional<SecretString> ReadOwnerOnlySecret(const std::filesystem::path& file, const std::string& what,
                                                              std::string& problem);

/// The sending account's app password: the environment variable KEELHART_SMTP_PASSWORD, else the
/// first line of the file "smtp_password" in the persistent data folder. The file is used only
/// when it is a regular file of the current user that neither group nor others may read or write.
/// The variable is taken out of the environment when it is read, so that no program the game
/// starts (a browser, the mail program) inherits it.
class SmtpPassword {
 public:
  static constexpr const char* kEnvironmentVariable = "KEELHART_SMTP_PASSWORD";
  static constexpr const char* kFileName = "smtp_password";

  /// Keeps the variable's value for Load and removes it from the environment (its bytes wiped);
  /// call it first thing in main, before anything can start a child. Load calls it too.
  static void TakeFromEnvironment();
  /// Drops a kept value (tests).
  static void Forget();

  /// The password, or none; `problem` then says why a file that is there was refused (empty when
  /// there simply is none).
  [[nodiscard]] static std::optional<SecretString> Load(std::string& problem);
  [[nodiscard]] static std::filesystem::path filePath();
};

}  // namespace CorvaneTools::services
