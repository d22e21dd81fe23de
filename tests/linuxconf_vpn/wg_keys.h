#pragma once
// Key pairs made with "wg genkey" and "wg pubkey" for the WireGuard tests.
namespace gw::test {

inline constexpr const char* kWgPriv1 = "kJkBJav9FapUz97qcbJNtFVD57sef5Ng6d25iqW2sUg=";
inline constexpr const char* kWgPub1 = "8YG1b07cz1bqXCYXynFzvtib39lIWN19bdjzMiNWin0=";
inline constexpr const char* kWgPriv2 = "yO/QDZjCtxPEI3pt3HmBV07DWCFVpCJ1LGBI1dacM1M=";
inline constexpr const char* kWgPub2 = "VbzEPELAdCf9dYjz7aVXkhupuSLP1CUxxgD5+av+MnM=";
inline constexpr const char* kWgPub3 = "iabgONJNEyFX8dA1NlMWkDcd4p4OYuQKgZFq4TcqFE0=";
inline constexpr const char* kWgPsk = "MJUNKSPCh5V5S5bncXZRNXUtQVueLo2BQ/cGjLGJzuI=";

}  // namespace gw::test
