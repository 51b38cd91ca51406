// Writes an LZH archive with the jLHA library (Debian libjlha-java / jlha-utils),
// which has encoders for methods its command-line front end does not offer.
// Used to make the -lh1-, -lh4-, -lzs-, -lz5-, -lh2- and name test archives.
//
//   javac -cp /usr/share/java/jlha.jar MakeLzh.java
//   java -cp /usr/share/java/jlha.jar:. MakeLzh OUT.lzh LEVEL ENCODING METHOD:STORED_PATH=FILE ...
import java.io.FileOutputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Date;
import java.util.Properties;
import jp.gr.java_conf.dangan.util.lha.LhaHeader;
import jp.gr.java_conf.dangan.util.lha.LhaOutputStream;

public class MakeLzh {
    public static void main(String[] args) throws Exception {
        Properties props = new Properties();
        props.setProperty("lha.encoding", args[2]);
        LhaOutputStream out = new LhaOutputStream(new FileOutputStream(args[0]), props);
        int level = Integer.parseInt(args[1]);
        for (int i = 3; i < args.length; i++) {
            String[] methodAndRest = args[i].split(":", 2);
            String[] pathAndFile = methodAndRest[1].split("=", 2);
            byte[] data = Files.readAllBytes(Paths.get(pathAndFile[1]));
            LhaHeader header = new LhaHeader(pathAndFile[0], new Date(1700000000000L));
            header.setCompressMethod(methodAndRest[0]);
            header.setHeaderLevel(level);
            header.setOriginalSize(data.length);
            out.putNextEntry(header);
            out.write(data);
            out.closeEntry();
        }
        out.close();
    }
}
