#pragma once

// The built-in texts as stored: codec text (EncodeAnsi of the plain bytes).
// Only builtintexts.cpp and its tests read these; everyone else uses BuiltIn.
// Plain values, for whoever maintains them:
//   instance lock name   "zevoro.lock"
//   vendor folder        "zevoro-hub"
//   app key              "zevoro"
//   message caption      "ZEVoro - Network monitoring information"
//   client download      "http://zevoro.example.org/downloads/client-service"
//   product address      "http://zevoro.example.org/hub"
//   home address         "http://zevoro.example.org/"
//   contact address      "http://zevoro.example.org/contact"
//   information line 1   "Network monitoring hub"
//   information line 2   "Copyright (c) ZEVoro developers"
//   contact parameters   "app=", "id="
//   identification tag   "ZEVORO"
// The addresses lie under example.org, reserved for documentation, until the
// project has a domain of its own.
namespace BuiltIn::Stored {

inline constexpr char InstanceMutexName[] = "Vlo7Xfh3IlN347b=";
inline constexpr char VendorFolder[] = "Vlo7Xfh3IPic4q==";
inline constexpr char AppKey[] = "Vlo7Xfh3";
inline constexpr char MessageCaption[] = "PUoPXfh3C0eqLloer72YgYMyX7Q1r82YgPQOC89B5l2YXPFegP2B";
inline constexpr char ClientDownloadUrl[] = "g6SexD/3If19rl2YXYQ9V8Fyx8N9Il2Y5Y2UXfrBX82i56d347N15PQeIna9xO5147v=";
inline constexpr char ProductUrl[] = "g6SexD/3If19rl2YXYQ9V8Fyx8N9Il2Y5Y2/rPC=";
inline constexpr char HomeUrl[] = "g6SexD/3If19rl2YXYQ9V8Fyx8N9Il2Y5Yz=";
inline constexpr char ContactUrl[] = "g6SexD/3If19rl2YXYQ9V8Fyx8N9Il2Y5Y2uX7Qe4Pae";
inline constexpr char InfoLine1[] = "Lloer72YgYMyX7Q1r82YgPQOC8ic4q==";
inline constexpr char InfoLine2[] = "s72GVnh157ieC0iuK+MgSo53xlzq58o75PN3x8oYxG==";
inline constexpr char ContactParam1[] = "4nMGJs==";
inline constexpr char ContactParam2[] = "gPs2";
inline constexpr char IdentificationTag[] = "PUoPLchJ";

} // namespace BuiltIn::Stored
