"/tmp"
""
"/nonexistent/ü.png" tail
