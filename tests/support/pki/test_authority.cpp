/*
 * Creates a CA and a server certificate signed by it through three runs of the openssl tool.
 * make_test_authority writes two configuration files, then makes the self-signed CA, the server
 * key with its signing request, and finally the signature. The last step reads what both earlier
 * ones left in the folder, so the first failure ends the chain and becomes the error. The CA key,
 * the request and the configurations stay beside the returned files.
 */
#include "tests/support/pki/test_authority.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/support/process/child_process.h"

namespace kevra::test {
namespace {

constexpr const char kOpenssl[] = "/usr/bin/openssl";  // the system's, not one from the user's PATH

bool write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // The explicit flush turns a late write error, such as a full disk, into false; the destructor
  // would swallow it.
  return static_cast<bool>(out.flush());
}

// Runs one openssl step to its end; an exit code other than 0 fails with the tool's output.
Status run(const std::vector<std::string>& argv) {
  auto ran = run_child(argv, environment_with({}));
  if (!ran) return Err(argv[0] + ": " + ran.error());
  if (ran->exit_code != 0) return Err("openssl " + argv[1] + " failed:\n" + ran->out + ran->err);
  return {};
}

bool is_ipv4(const std::string& name) {
  return !name.empty() && name.find_first_not_of("0123456789.") == std::string::npos;
}

std::string subject_alt_names(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ",";
    out += (is_ipv4(name) ? "IP:" : "DNS:") + name;
  }
  return out;
}

}  // namespace

Result<TestAuthority, std::string> make_test_authority(const std::string& dir, const std::string& ca_name,
                                                       const std::vector<std::string>& names) {
  if (names.empty()) return Err(std::string("a server certificate needs at least one name"));
  const std::string base = dir + "/" + ca_name;
  const std::string ca_conf = base + "-ca.cnf";
  const std::string server_conf = base + "-server.cnf";
  // With prompt = no, openssl takes the subject from [dn] instead of asking for it. The sections
  // ca_ext and server_ext take effect only through the -extensions arguments below.
  const bool written =
      write_text(ca_conf, "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = " + ca_name +
                              "\n[ca_ext]\nbasicConstraints = critical,CA:TRUE\n"
                              "keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n") &&
      write_text(server_conf, "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = " + names.front() +
                                  "\n[server_ext]\nbasicConstraints = critical,CA:FALSE\n"
                                  "keyUsage = critical,digitalSignature\nextendedKeyUsage = serverAuth\n"
                                  "subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n"
                                  "subjectAltName = " +
                                  subject_alt_names(names) + "\n");
  if (!written) return Err("cannot write the openssl configuration in " + dir);

  TestAuthority out{base + "-ca.pem", base + "-server.pem", base + "-server.key"};
  const std::string ca_key = base + "-ca.key";
  const std::string csr = base + "-server.csr";
  // -nodes leaves the private keys unencrypted, so no step stops to ask for a passphrase.
  const std::vector<std::string> ec_key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  std::vector<std::string> ca = {kOpenssl, "req", "-x509",   "-config", ca_conf, "-extensions", "ca_ext",
                                 "-days",  "3",   "-keyout", ca_key,    "-out",  out.ca_file};
  ca.insert(ca.end(), ec_key.begin(), ec_key.end());
  std::vector<std::string> request = {kOpenssl,  "req",        "-new", "-config", server_conf,
                                      "-keyout", out.key_file, "-out", csr};
  request.insert(request.end(), ec_key.begin(), ec_key.end());
  // A serial of its own for each certificate, so no serial file is left in the folder.
  const std::string serial = std::to_string(std::random_device{}() | 1U);
  // The request carries no extensions, so the server configuration is passed again here; without
  // it the certificate would lack its alternative names. Two days against the CA's three let the
  // certificate expire before its issuer.
  const std::vector<std::string> sign = {kOpenssl,      "x509",       "-req",   "-in",        csr,
                                         "-CA",         out.ca_file,  "-CAkey", ca_key,       "-set_serial",
                                         serial,        "-days",      "2",      "-extfile",   server_conf,
                                         "-extensions", "server_ext", "-out",   out.cert_file};
  for (const std::vector<std::string>& step : {ca, request, sign}) {
    if (Status done = run(step); !done) return Err(done.error());
  }
  return out;
}

}  // namespace kevra::test
