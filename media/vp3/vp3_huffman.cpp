/*
 * Turns 32 prefix codes into decoding tables, and token counts into such codes.
 * Vp3BuildHuffmanTable grows a binary tree bit by bit, then derives a 256-entry lookup that
 * settles codes of up to 8 bits in one step and gives longer ones a tree node to go on from.
 * Vp3CodesFromCounts merges the two lightest nodes until one tree is left and reads each code off
 * its path. The two share no state, only the code array format.
 */
#include "media/vp3/vp3_huffman.h"

#include <cstring>

bool Vp3BuildHuffmanTable(const Vp3HuffmanCode codes[32], Vp3HuffmanTable* table) {
  // -32768 marks a branch no code has reached yet.
  constexpr int16_t kEmpty = INT16_MIN;
  for (auto& node : table->nodes) node[0] = node[1] = kEmpty;
  int nodeCount = 1;
  bool valid = true;
  for (int token = 0; token < 32; ++token) {
    int length = codes[token].length;
    uint32_t pattern = codes[token].pattern;
    if (length < 1 || length > 16) {
      valid = false;
      continue;
    }
    int node = 0;
    for (int bit = length - 1; bit >= 0; --bit) {
      int branch = static_cast<int>((pattern >> bit) & 1);
      int16_t& child = table->nodes[node][branch];
      if (bit == 0) {
        if (child != kEmpty) valid = false;  // not prefix-free
        // Leaves are stored as -(token + 1), so token 0 becomes -1 and cannot be confused with a
        // node index.
        child = static_cast<int16_t>(-(token + 1));
        break;
      }
      if (child == kEmpty) {
        // A complete code for 32 tokens has 31 inner nodes, so only a faulty set runs out of room.
        if (nodeCount == 32) {
          valid = false;
          break;
        }
        child = static_cast<int16_t>(nodeCount++);
      } else if (child < 0) {
        valid = false;  // a shorter code is a prefix of this one
        break;
      }
      node = child;
    }
  }
  for (int n = 0; n < 32; ++n) {
    for (int16_t& child : table->nodes[n]) {
      if (child == kEmpty) {
        child = -1;  // incomplete code: decode as token 0, never loop
        if (n < nodeCount) valid = false;
      }
    }
  }
  for (uint32_t bits = 0; bits < 256; ++bits) {
    int node = 0;
    uint16_t entry = 0;
    bool leaf = false;
    for (int depth = 1; depth <= 8; ++depth) {
      int child = table->nodes[node][(bits >> (8 - depth)) & 1];
      if (child < 0) {
        // Length in the high byte, token in the low: token 5 with a 3-bit code gives 0x0305.
        entry = static_cast<uint16_t>((-child - 1) | (depth << 8));
        leaf = true;
        break;
      }
      node = child;
    }
    // The top bit marks a code longer than 8 bits; the rest is the node reached after 8.
    table->lookup[bits] = leaf ? entry : static_cast<uint16_t>(0x8000 | node);
  }
  return valid;
}

void Vp3CodesFromCounts(const uint32_t counts[32], Vp3HuffmanCode codes[32]) {
  struct Node {
    int child[2];
    int token;  // -1 for inner nodes
    uint64_t count;
    int next;   // list link
  };
  // 32 leaves plus the 31 inner nodes that merging them creates.
  Node nodes[63];
  int nodeCount = 0;
  int head = -1;
  // Keeps the list in ascending order of count; a new node goes before others of equal count.
  auto insert = [&](int index) {
    int* link = &head;
    while (*link >= 0 && nodes[*link].count < nodes[index].count) link = &nodes[*link].next;
    nodes[index].next = *link;
    *link = index;
  };
  for (int token = 0; token < 32; ++token) {
    Node& leaf = nodes[nodeCount];
    leaf.child[0] = leaf.child[1] = -1;
    leaf.token = token;
    // An unused token counts as 1, so its weight is never zero.
    leaf.count = counts[token] ? counts[token] : 1;
    insert(nodeCount++);
  }
  while (nodes[head].next >= 0) {
    int first = head;
    int second = nodes[first].next;
    head = nodes[second].next;
    Node& inner = nodes[nodeCount];
    inner.child[0] = first;
    inner.child[1] = second;
    inner.token = -1;
    inner.count = nodes[first].count + nodes[second].count;
    insert(nodeCount++);
  }
  // Walk the tree, carrying each node's path.
  struct Pending {
    int node;
    uint32_t pattern;
    int length;
  };
  Pending stack[64];
  int depth = 0;
  stack[depth++] = {head, 0, 0};
  std::memset(codes, 0, sizeof(Vp3HuffmanCode) * 32);
  while (depth > 0) {
    Pending item = stack[--depth];
    const Node& node = nodes[item.node];
    if (node.token >= 0) {
      codes[node.token].pattern = static_cast<uint16_t>(item.pattern);
      codes[node.token].length = static_cast<uint8_t>(item.length);
      continue;
    }
    stack[depth++] = {node.child[0], item.pattern << 1, item.length + 1};
    stack[depth++] = {node.child[1], (item.pattern << 1) | 1, item.length + 1};
  }
}
