#pragma once
// Helpers of the formula property tests: a generator of arithmetic texts, an
// evaluator of binary steps and a reference evaluator of infix text written
// independently of the formula engine.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "setup_binfrm.h"
#include "setup_frm_numbers.h"

namespace frmtest {

// Values of the addresses @1..@5 in every evaluation.
inline double AddrValue(std::uint32_t a) {
  static const double v[] = {0, 3, -2, 0.5, 7, 1.25};
  return a < 6 ? v[a] : 0;
}

// Arithmetic texts over + - * / ^, parentheses, constants and @1..@5; no unary minus.
class ArithGen {
 public:
  explicit ArithGen(std::uint32_t seed) : rng_(seed) {}

  std::string Next() {
    out_.clear();
    Expr(3);
    return out_;
  }

 private:
  std::mt19937 rng_;
  std::string out_;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  void Space() {
    int r = Pick(6);
    if (r == 0) out_ += ' ';
    if (r == 1) out_ += "  ";
  }
  void Atom() {
    static const char* const consts[] = {"1", "2", "3", "7", "10", "0.5", "1,5", "2.25", "0.1", "0.3", "12.75", "007"};
    if (Pick(3) == 0)
      out_ += "@" + std::to_string(1 + Pick(5));
    else
      out_ += consts[Pick(12)];
  }
  void Term(int depth) {
    if (depth > 0 && Pick(3) == 0) {
      out_ += '(';
      Space();
      Expr(depth - 1);
      Space();
      out_ += ')';
    } else {
      Atom();
    }
  }
  void Expr(int depth) {
    static const char ops[] = {'+', '-', '*', '/', '+', '-', '*', '/', '^'};
    int n = 1 + Pick(4);
    Term(depth);
    for (int i = 1; i < n; ++i) {
      Space();
      out_ += ops[Pick(9)];
      Space();
      Term(depth);
    }
  }
};

// Recursive descent over the text with the usual arithmetic rules; ^ groups from the
// right. maxAbs collects the largest intermediate magnitude.
class RefEval {
 public:
  explicit RefEval(std::string s) : s_(std::move(s)) {}
  std::optional<double> Run() {
    std::optional<double> v = Sum();
    Skip();
    if (!v || i_ != s_.size()) return std::nullopt;
    return v;
  }
  double maxAbs = 0;
  int ops = 0;

 private:
  std::string s_;
  std::size_t i_ = 0;

  void Skip() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  double Note(double v) {
    ++ops;
    if (std::fabs(v) > maxAbs) maxAbs = std::fabs(v);
    return v;
  }
  std::optional<double> Sum() {
    auto a = Product();
    for (;;) {
      Skip();
      if (!a || i_ >= s_.size() || (s_[i_] != '+' && s_[i_] != '-')) return a;
      char op = s_[i_++];
      auto b = Product();
      if (!b) return b;
      a = Note(op == '+' ? *a + *b : *a - *b);
    }
  }
  std::optional<double> Product() {
    auto a = Power();
    for (;;) {
      Skip();
      if (!a || i_ >= s_.size() || (s_[i_] != '*' && s_[i_] != '/')) return a;
      char op = s_[i_++];
      auto b = Power();
      if (!b) return b;
      a = Note(op == '*' ? *a * *b : *a / *b);
    }
  }
  std::optional<double> Power() {
    auto a = Primary();
    Skip();
    if (!a || i_ >= s_.size() || s_[i_] != '^') return a;
    ++i_;
    auto b = Power();
    if (!b) return b;
    return Note(std::pow(*a, *b));
  }
  std::optional<double> Primary() {
    Skip();
    if (i_ >= s_.size()) return std::nullopt;
    if (s_[i_] == '(') {
      ++i_;
      auto v = Sum();
      Skip();
      if (!v || i_ >= s_.size() || s_[i_] != ')') return std::nullopt;
      ++i_;
      return v;
    }
    if (s_[i_] == '@') {
      std::size_t j = ++i_;
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
      if (j == i_) return std::nullopt;
      return Note(AddrValue(static_cast<std::uint32_t>(std::stoul(s_.substr(j, i_ - j)))));
    }
    std::size_t j = i_;
    std::string num;
    while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == ',')) {
      num += s_[i_] == ',' ? '.' : s_[i_];
      ++i_;
    }
    if (j == i_) return std::nullopt;
    return Note(std::strtod(num.c_str(), nullptr));
  }
};

// Runs binary steps as a device would: every step yields a result; a binary step
// combines the previous result with its operand.
inline std::optional<double> EvalSteps(const gw::TFormulaMembersList& l) {
  std::vector<double> r;
  for (int i = 0; i < l.Count(); ++i) {
    const gw::FormulaMember& m = l[i];
    double v;
    switch (m.operandType) {
      case 0: v = AddrValue(m.operand); break;
      case 1: v = gw::BitsToSingle(m.operand); break;
      case 2:
        if (m.operand >= r.size()) return std::nullopt;
        v = r[m.operand];
        break;
      default: return std::nullopt;
    }
    double prev = r.empty() ? 0 : r.back();
    bool binary = m.operation >= 10 && m.operation <= 20;
    if (binary && r.empty()) return std::nullopt;
    switch (m.operation) {
      case 0: r.push_back(v); break;
      case 10: r.push_back(prev + v); break;
      case 11: r.push_back(prev - v); break;
      case 12: r.push_back(prev * v); break;
      case 13: r.push_back(prev / v); break;
      case 14: r.push_back(std::pow(prev, v)); break;
      default: return std::nullopt;
    }
  }
  if (r.empty()) return std::nullopt;
  return r.back();
}

// Close enough for single-precision constants: the error scales with the largest
// intermediate value and the number of operations.
inline bool Close(double got, double want, double maxAbs, int ops) {
  return std::fabs(got - want) <= 2e-7 * (ops + 1) * (1 + maxAbs) * 4;
}

}  // namespace frmtest
