// The desktop bridge (speech message bridge and scope guard) is written here; nothing runs yet.
