x"/p/a.jpg"y
"/media/disk/B.JPG"
"/media/disk/b.jpg"
"only one
